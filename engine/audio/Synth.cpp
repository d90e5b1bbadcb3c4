/*
 * Turns JSON recipes into mono clips by adding oscillator tones into one buffer. Synthesize runs
 * in two modes over the same code: rendering fills the buffer, while measuring only works out its
 * length and leaves the clip a function that renders the same text later. Both modes must arrive
 * at the same size, so a change to the timing has to apply to both. At start-up a static
 * initialiser installs the asset loader, which reads recipe files and uses the measuring mode.
 */
#include "engine/audio/Synth.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/JsonParse.h"
#include "engine/io/Resources.h"

namespace morvane {

namespace {

using json = nlohmann::json;

// A small deterministic noise source, so that the same recipe always gives the same samples.
struct Noise {
  // Must not be zero: the shifts and xors below would then give zero forever.
  uint32_t s = 0x12345678u;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Maps the 32-bit state to -1..1; the middle value 0x80000000 gives 0.
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

enum class WaveKind { Sine, Square, Saw, Triangle, Noise };

// Named once per tone, not per sample: the music is a million samples made at start-up.
WaveKind KindOf(const std::string& w) {
  if (w == "square") return WaveKind::Square;
  if (w == "saw") return WaveKind::Saw;
  if (w == "triangle") return WaveKind::Triangle;
  if (w == "noise") return WaveKind::Noise;
  // An unknown name plays as a sine.
  return WaveKind::Sine;
}

// Phase counts cycles, not radians, and only its fraction matters. Noise ignores it, so a noise
// tone's frequency has no effect on the sound.
float Wave(WaveKind w, float phase, Noise& noise) {
  float p = phase - std::floor(phase);
  switch (w) {
    case WaveKind::Square:
      return p < 0.5f ? 1.0f : -1.0f;
    case WaveKind::Saw:
      return 2.0f * p - 1.0f;
    case WaveKind::Triangle:
      // Rises from -1 at p = 0 to 1 at p = 0.5 and falls back: p = 0.25 and p = 0.75 both give 0.
      return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
    case WaveKind::Noise:
      return noise.Next();
    case WaveKind::Sine:
      break;
  }
  return std::sin(p * 2.0f * kPi);
}

// Falls back to def when the key is missing or of another type. find gives end() on a value that
// is no object, so such a layer or track simply gets defaults.
float Num(const json& j, const char* k, float def) {
  auto it = j.find(k);
  return it != j.end() && it->is_number() ? it->get<float>() : def;
}

std::string Str(const json& j, const char* k, const char* def) {
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

// One tone into the buffer: an oscillator with a frequency glide, vibrato, an attack/release
// envelope and an optional one-pole low-pass.
// Without a buffer, only the length the buffer grows to (size) is reckoned.
void RenderTone(std::vector<float>* buffer, size_t& size, int rate, const std::string& wave, float start,
                float length, float f0, float f1, float volume, float attack, float release, float vibHz,
                float vibDepth, float lowpass, Noise& noise) {
  int first = static_cast<int>(start * rate);
  int count = static_cast<int>(length * rate);
  if (count <= 0) return;
  // Done before the buffer test so that measuring and rendering agree. At rate 22050, start 0.1
  // and length 0.25 give 2205 + 5512 = 7717 samples.
  if (static_cast<size_t>(first + count) > size) size = first + count;
  if (!buffer) return;
  std::vector<float>& out = *buffer;
  if (size > out.size()) out.resize(size, 0.0f);
  float phase = 0, lp = 0;
  // Filter step per sample: a 1000 Hz cutoff at rate 22050 gives about 0.25, and 1 passes the wave
  // unchanged.
  float alpha = lowpass > 0 ? 1.0f - std::exp(-2.0f * kPi * lowpass / rate) : 1.0f;
  const WaveKind kind = KindOf(wave);
  for (int i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / rate;
    float u = static_cast<float>(i) / count;
    float f = f0 + (f1 - f0) * u;
    if (vibHz > 0) f *= 1.0f + vibDepth * std::sin(2.0f * kPi * vibHz * t);
    // Summing small steps keeps the wave continuous while glide and vibrato change f; computing f
    // * t would make the phase jump.
    phase += f / rate;
    float env = 1.0f;
    if (attack > 0 && t < attack) env = t / attack;
    float tail = length - t;
    // Multiplied onto the attack, so the two may overlap in a short tone. With a release longer
    // than the tone, the fade is already under way at its first sample.
    if (release > 0 && tail < release) env *= tail / release;
    float s = Wave(kind, phase, noise);
    lp += alpha * (s - lp);
    // Adds to what is there, which is how overlapping tones mix.
    out[first + i] += lp * volume * env;
  }
}

// "C4", "F#3", "Bb5" to Hz; false for a rest or bad text.
bool NoteHz(const std::string& n, int octaveShift, float& hz) {
  if (n.empty() || n[0] == '-') return false;
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  // Clearing bit 0x20 makes an ASCII letter upper case, so "c4" reads as "C4".
  char c = static_cast<char>(n[0] & ~0x20);
  if (c < 'A' || c > 'G') return false;
  int semi = kSemis[c - 'A'];
  size_t i = 1;
  if (i < n.size() && n[i] == '#')
    semi += 1, ++i;
  else if (i < n.size() && n[i] == 'b')
    semi -= 1, ++i;
  int octave = 4;
  if (i < n.size() && n[i] >= '0' && n[i] <= '9') octave = n[i] - '0';
  // MIDI numbering, where A4 is 69 and 440 Hz. "Bb5" gives 6 * 12 + 10 = 82, about 932 Hz.
  int midi = (octave + 1 + octaveShift) * 12 + semi;
  hz = 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
  return true;
}

}  // namespace

// The clip of a recipe; with render false its length only, without samples.
std::shared_ptr<AudioClip> Synthesize(const std::string& text, std::string* error, bool render) {
  json r = ParseJson(text);
  if (r.is_discarded() || !r.is_object()) {
    if (error) *error = "recipe is not a JSON object";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = static_cast<int>(Num(r, "sampleRate", 22050));
  const int rate = clip->sampleRate;
  // One generator runs through the whole recipe, so two noise tones draw different samples, and
  // the order of layers affects the result.
  Noise noise;
  std::vector<float> buf;
  std::vector<float>* out = render ? &buf : nullptr;
  size_t size = 0;
  if (auto layers = r.find("layers"); layers != r.end() && layers->is_array()) {
    // The duration is a minimum: a layer that ends later makes the clip longer.
    size = static_cast<size_t>(Num(r, "duration", 0.25f) * rate);
    if (render) buf.resize(size, 0.0f);
    for (const json& l : *layers) {
      float f = Num(l, "freq", 440);
      RenderTone(out, size, rate, Str(l, "wave", "sine"), Num(l, "start", 0),
                 Num(l, "length", Num(r, "duration", 0.25f)), f, Num(l, "freqEnd", f), Num(l, "volume", 0.5f),
                 Num(l, "attack", 0.005f), Num(l, "release", 0.05f), Num(l, "vibratoHz", 0),
                 Num(l, "vibratoDepth", 0), Num(l, "lowpass", 0), noise);
    }
  } else if (auto tracks = r.find("tracks"); tracks != r.end() && tracks->is_array()) {
    // Seconds per beat: tempo 120 gives 0.5.
    float beat = 60.0f / Num(r, "tempo", 120);
    for (const json& tr : *tracks) {
      std::istringstream notes(Str(tr, "notes", ""));
      std::string tok;
      // Each track starts again at time 0, so tracks sound together.
      float t = 0;
      int shift = static_cast<int>(Num(tr, "octave", 0));
      while (notes >> tok) {
        float len = beat;
        size_t cut = tok.find_first_of("/*");
        if (cut != std::string::npos) {
          // At tempo 120, "A4/2" lasts 0.25 s and "A4*2" 1 s. A missing or non-positive number
          // leaves the plain beat. Rests take a length in the same way.
          float k = std::strtof(tok.c_str() + cut + 1, nullptr);
          if (k > 0) len = tok[cut] == '/' ? beat / k : beat * k;
          tok = tok.substr(0, cut);
        }
        float hz;
        if (NoteHz(tok, shift, hz))
          RenderTone(out, size, rate, Str(tr, "wave", "triangle"), t, len * 0.95f, hz, hz,
                     Num(tr, "volume", 0.2f), Num(tr, "attack", 0.01f), Num(tr, "release", 0.08f),
                     Num(tr, "vibratoHz", 0), Num(tr, "vibratoDepth", 0), Num(tr, "lowpass", 0), noise);
        // Time moves on by the full length even for a rest or unreadable note. The tone itself
        // fills only 95% of it, which separates repeated notes.
        t += len;
      }
      // Counts trailing rests and the gap after the last note, so the clip ends on the beat.
      size_t end = static_cast<size_t>(t * rate);
      if (size < end) size = end;
      if (render && buf.size() < size) buf.resize(size, 0.0f);
    }
  } else {
    if (error) *error = "recipe has neither \"layers\" nor \"tracks\"";
    return nullptr;
  }
  if (!render) {
    // The function keeps its own copy of the text, since the caller's string may be gone by the
    // first play. Recipe errors were already reported by this measuring pass.
    clip->Defer(size, [text](std::vector<float>& samples) {
      if (auto made = Synthesize(text, nullptr, true)) samples = std::move(made->samples);
    });
    return clip;
  }
  // Keep the mix out of clipping.
  float peak = 0;
  for (float s : buf) peak = std::max(peak, std::fabs(s));
  // Only loud mixes are scaled: a peak of 1.9 gives gain 0.5, while a peak of 0.95 or less is left
  // as it is.
  float gain = peak > 0.95f ? 0.95f / peak : 1.0f;
  for (float& s : buf) s *= gain;
  clip->samples = std::move(buf);
  return clip;
}

std::shared_ptr<AudioClip> SynthesizeClip(const std::string& text, std::string* error) {
  return Synthesize(text, error, true);
}

std::shared_ptr<AudioClip> SynthesizeClipOnFirstUse(const std::string& text, std::string* error) {
  return Synthesize(text, error, false);
}

void InstallAudioClipLoader(const std::string& assetsRoot) {
  AssetLibrary::Get().SetLoader(AudioClip::kKind,
                                [assetsRoot](const std::string& name) -> std::shared_ptr<Asset> {
                                  std::ifstream in(assetsRoot + "/audio/" + name + ".json", std::ios::binary);
                                  // A file that cannot be opened gives null without a log entry
                                  // here; a bad recipe is logged below.
                                  if (!in) return nullptr;
                                  std::ostringstream ss;
                                  ss << in.rdbuf();
                                  std::string err;
                                  auto clip = SynthesizeClipOnFirstUse(ss.str(), &err);
                                  if (!clip) Log::Error("audio recipe " + name + ": " + err);
                                  return clip;
                                });
}

namespace {
// The game's own recipes, from the assets folder.
const bool kInstalled = [] {
  InstallAudioClipLoader(Resources::Root());
  return true;
}();
}  // namespace

}  // namespace morvane
