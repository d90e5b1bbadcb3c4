/*
 * Turns a RoundRecording into JSON text and back, and moves that text to and from disk. Saving
 * writes the header fields, then five lists whose entries begin with a frame step, counted from
 * the entry before, instead of a frame number. Parsing checks the format number, reads the header
 * and then the lists, whose frames are held to the header's frame count. Small typed readers check
 * each value's range and share one Reader for messages; the first bad value ends the parse. Writer
 * and reader mirror each other, so an entry's layout has to change in both.
 */
#include "core/RoundRecording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/io/Json.h"
#include "engine/io/JsonParse.h"

namespace morvane {

namespace {

using nlohmann::json;

constexpr size_t kMaxText = 1u << 20;  // a typed text, a host message or answer
constexpr int kMaxScreen = 1 << 15;
constexpr double kMaxCoordinate = 1e7;
// The highest key code accepted from a file: a key placed after F12 in the enum would be refused
// until this is moved.
constexpr int kLastKey = static_cast<int>(Key::F12);

// ---------------------------------------------------------------- writing

// Nine significant digits give every float back exactly.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

std::string Str(const std::string& s) {
  return "\"" + JsonEscape(s) + "\"";
}

// ReadEvent() maps these letters back, and case matters: 'k' is a key going down, 'K' one coming
// up. A '?' would be refused there as an unknown kind.
char KindLetter(InputEvent::Kind k) {
  switch (k) {
    case InputEvent::Kind::PointerDown:
      return 'd';
    case InputEvent::Kind::PointerMove:
      return 'm';
    case InputEvent::Kind::PointerUp:
      return 'u';
    case InputEvent::Kind::KeyDown:
      return 'k';
    case InputEvent::Kind::KeyUp:
      return 'K';
    case InputEvent::Kind::Stick:
      return 's';
    case InputEvent::Kind::Text:
      return 't';
    case InputEvent::Kind::Keyboard:
      return 'b';
    case InputEvent::Kind::Pause:
      return 'p';
  }
  return '?';
}

// One input as a JSON array: frame step, kind letter, then the values of that kind. Button 0
// pressed at (10, 20.5) two frames after the previous input gives [2,"d",0,10,20.5]. ReadEvent()
// insists on the exact number of values for each kind.
std::string EventText(int64_t dframe, const InputEvent& e) {
  std::string s = "[" + std::to_string(dframe) + ",\"" + KindLetter(e.kind) + "\"";
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
    case InputEvent::Kind::PointerUp:
      s += "," + std::to_string(e.button) + "," + Num(e.pos.x) + "," + Num(e.pos.y);
      break;
    case InputEvent::Kind::PointerMove:
    case InputEvent::Kind::Stick:
      s += "," + Num(e.pos.x) + "," + Num(e.pos.y);
      break;
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
      s += "," + std::to_string(static_cast<int>(e.key));
      break;
    case InputEvent::Kind::Text:
      s += "," + Str(e.text);
      break;
    case InputEvent::Kind::Keyboard:
    case InputEvent::Kind::Pause:
      // Written as 1 or 0, since ReadEvent() takes the flag as a whole number and not as true or
      // false.
      s += e.on ? ",1" : ",0";
      break;
  }
  return s + "]";
}

// ---------------------------------------------------------------- reading

// Each reader names the place of a bad value in what it reports.
struct Reader {
  std::string* error;
  // The result is always false, so that a caller can report and give up in one statement. With a
  // null error pointer only the message is lost.
  bool Fail(const std::string& what) {
    if (error) *error = what;
    return false;
  }
};

// Both ends of the range are allowed, and out is written only on success. A number such as 3.0 is
// refused, since the JSON library holds it as a floating-point value.
bool GetInt(Reader& r, const json& v, const std::string& where, int64_t lo, int64_t hi, int64_t& out) {
  if (!v.is_number_integer())
    return r.Fail(where + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  // Unsigned values above the signed range are out of range for every field here.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    return r.Fail(where + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
  const int64_t x = v.get<int64_t>();
  if (x < lo || x > hi)
    return r.Fail(where + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
  out = x;
  return true;
}

bool GetFloat(Reader& r, const json& v, const std::string& where, double lo, double hi, float& out) {
  if (!v.is_number()) return r.Fail(where + " must be a number");
  const double d = v.get<double>();
  // Checked as a double before narrowing, so that a value such as 1e300 is refused here and never
  // reaches the cast.
  if (!std::isfinite(d) || d < lo || d > hi) return r.Fail(where + " is out of range");
  out = static_cast<float>(d);
  return true;
}

bool GetBool(Reader& r, const json& v, const std::string& where, bool& out) {
  if (!v.is_boolean()) return r.Fail(where + " must be true or false");
  out = v.get<bool>();
  return true;
}

bool GetText(Reader& r, const json& v, const std::string& where, std::string& out) {
  if (!v.is_string()) return r.Fail(where + " must be a text");
  out = v.get<std::string>();
  // Counted in bytes, 1048576 being the most allowed; out already holds the text when this fails.
  if (out.size() > kMaxText) return r.Fail(where + " is too long");
  return true;
}

// Null means that the error has been reported and the caller only has to return false. The pointer
// looks into obj and lasts no longer than it does.
const json* Field(Reader& r, const json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end()) {
    r.Fail(std::string("field \"") + name + "\" is missing");
    return nullptr;
  }
  return &*it;
}

/// The list under name, each entry an array of at least minSize items.
const json* List(Reader& r, const json& obj, const char* name, size_t minSize) {
  const json* v = Field(r, obj, name);
  if (!v) return nullptr;
  if (!v->is_array()) {
    r.Fail(std::string("field \"") + name + "\" must be a list");
    return nullptr;
  }
  // With the smallest size checked here, the callers may index the first minSize values of an
  // entry without looking again.
  for (size_t i = 0; i < v->size(); ++i)
    if (!(*v)[i].is_array() || (*v)[i].size() < minSize) {
      r.Fail(std::string(name) + " entry " + std::to_string(i) + " must be a list of at least " +
             std::to_string(minSize) + " values");
      return nullptr;
    }
  return v;
}

/// Steps a list's frame on by the entry's first value; frames never go back nor pass the end.
bool NextFrame(Reader& r, const json& entry, const std::string& where, int64_t frames, int64_t& frame) {
  int64_t d = 0;
  if (!GetInt(r, entry[0], where + ": its frame step", 0, frames, d)) return false;
  if (frame + d > frames) return r.Fail(where + " lies past the last frame (" + std::to_string(frames) + ")");
  // From frame 10 a step of 3 leads to 13. A step of 0 stays on the frame, which is how several
  // inputs share one.
  frame += d;
  return true;
}

// The inverse of EventText(). The caller has made sure of two values; anything beyond a[1] may be
// indexed only after need() has confirmed the exact count, so the order of the checks within each
// branch matters.
bool ReadEvent(Reader& r, const json& a, const std::string& where, InputEvent& e) {
  std::string kind;
  if (!GetText(r, a[1], where + ": its kind", kind)) return false;
  auto need = [&](size_t n) {
    if (a.size() == n) return true;
    return r.Fail(where + " (\"" + kind + "\") must have " + std::to_string(n) + " values");
  };
  // Reads x at the given place and y after it. A press or release has its button first, so its
  // point starts at 3; that of a move or the stick starts at 2.
  auto point = [&](size_t at) {
    return GetFloat(r, a[at], where + ": x", -kMaxCoordinate, kMaxCoordinate, e.pos.x) &&
           GetFloat(r, a[at + 1], where + ": y", -kMaxCoordinate, kMaxCoordinate, e.pos.y);
  };
  int64_t v = 0;
  if (kind == "d" || kind == "u") {
    e.kind = kind == "d" ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
    if (!need(5) || !GetInt(r, a[2], where + ": its button", 0, 1, v)) return false;
    e.button = static_cast<int>(v);
    return point(3);
  }
  if (kind == "m" || kind == "s") {
    e.kind = kind == "m" ? InputEvent::Kind::PointerMove : InputEvent::Kind::Stick;
    return need(4) && point(2);
  }
  if (kind == "k" || kind == "K") {
    e.kind = kind == "k" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    if (!need(3) || !GetInt(r, a[2], where + ": its key", 1, kLastKey, v)) return false;
    e.key = static_cast<Key>(v);
    return true;
  }
  if (kind == "t") {
    e.kind = InputEvent::Kind::Text;
    return need(3) && GetText(r, a[2], where + ": its text", e.text);
  }
  if (kind == "b" || kind == "p") {
    e.kind = kind == "b" ? InputEvent::Kind::Keyboard : InputEvent::Kind::Pause;
    if (!need(3) || !GetInt(r, a[2], where + ": its flag", 0, 1, v)) return false;
    e.on = v == 1;
    return true;
  }
  return r.Fail(where + ": unknown kind \"" + kind + "\"");
}

// out.frames must be set already, as each list is held to it. Entries are appended as they are
// read, so after a failure out may hold part of the lists.
bool ReadLists(Reader& r, const json& j, RoundRecording& out) {
  const int64_t frames = out.frames;
  int64_t f = 0, v = 0;
  const json* times = List(r, j, "frame_times", 2);
  if (!times) return false;
  for (size_t i = 0; i < times->size(); ++i) {
    const json& a = (*times)[i];
    const std::string where = "frame_times entry " + std::to_string(i);
    if (!NextFrame(r, a, where, frames, f)) return false;
    // The first length belongs to the frame the step led to, each further one to the frame after:
    // [1,0.016,0.017] followed by [3,0.02] sets frames 1, 2 and 5.
    for (size_t k = 1; k < a.size(); ++k) {
      if (k > 1 && ++f > frames)
        return r.Fail(where + " lies past the last frame (" + std::to_string(frames) + ")");
      RoundRecording::FrameTime t{f, 0};
      if (!GetFloat(r, a[k], where + ": a length", 0.0, 1.0, t.dt)) return false;
      out.frameTimes.push_back(t);
    }
  }
  // Every frame needs a length: the first entry starts at frame 1.
  if (frames > 0 && (out.frameTimes.empty() || out.frameTimes[0].frame != 1))
    return r.Fail("frame_times must start at frame 1");

  const json* screens = List(r, j, "screens", 3);
  if (!screens) return false;
  // Each list counts its steps from frame 0 again.
  f = 0;
  for (size_t i = 0; i < screens->size(); ++i) {
    const json& a = (*screens)[i];
    const std::string where = "screens entry " + std::to_string(i);
    RoundRecording::ScreenSize s{0, 0, 0};
    int64_t w = 0, h = 0;
    if (!NextFrame(r, a, where, frames, f) || !GetInt(r, a[1], where + ": its width", 1, kMaxScreen, w) ||
        !GetInt(r, a[2], where + ": its height", 1, kMaxScreen, h))
      return false;
    s.frame = f;
    s.width = static_cast<int>(w);
    s.height = static_cast<int>(h);
    out.screens.push_back(s);
  }

  const json* input = List(r, j, "input", 2);
  if (!input) return false;
  f = 0;
  out.input.reserve(input->size());
  for (size_t i = 0; i < input->size(); ++i) {
    const json& a = (*input)[i];
    const std::string where = "input entry " + std::to_string(i);
    RoundRecording::Input in{0, {}};
    if (!NextFrame(r, a, where, frames, f) || !ReadEvent(r, a, where, in.event)) return false;
    // The first frame's input is applied in frame 1: nothing comes before it.
    if (f < 1) return r.Fail(where + " comes before the first frame");
    in.frame = f;
    out.input.push_back(std::move(in));
  }

  const json* clock = List(r, j, "clock", 4);
  if (!clock) return false;
  f = 0;
  for (size_t i = 0; i < clock->size(); ++i) {
    const json& a = (*clock)[i];
    const std::string where = "clock entry " + std::to_string(i);
    RoundRecording::ClockRead c{0, false, 0, 0};
    std::string which;
    if (!NextFrame(r, a, where, frames, f) || !GetText(r, a[1], where + ": its clock", which)) return false;
    // Other names are refused instead of being taken for local time, since only the utc flag is
    // stored.
    if (which != "local" && which != "utc") return r.Fail(where + ": the clock must be \"local\" or \"utc\"");
    // Years 0 to 9999, as a calendar date can be written.
    if (!GetInt(r, a[2], where + ": its seconds", -62167219200LL, 253402300799LL, c.seconds)) return false;
    if (a.size() != 4 || !GetInt(r, a[3], where + ": its milliseconds", 0, 999, v)) return false;
    c.frame = f;
    c.utc = which == "utc";
    c.millisecond = static_cast<int>(v);
    out.clock.push_back(c);
  }

  const json* host = List(r, j, "host", 5);
  if (!host) return false;
  f = 0;
  for (size_t i = 0; i < host->size(); ++i) {
    const json& a = (*host)[i];
    const std::string where = "host entry " + std::to_string(i);
    RoundRecording::HostCall h{0, false, 0, {}, {}};
    std::string channel;
    if (!NextFrame(r, a, where, frames, f) || !GetText(r, a[1], where + ": its channel", channel))
      return false;
    if (channel != "ads" && channel != "native")
      return r.Fail(where + ": the channel must be \"ads\" or \"native\"");
    if (a.size() != 5 || !GetInt(r, a[2], where + ": its code", INT32_MIN, INT32_MAX, v) ||
        !GetText(r, a[3], where + ": its message", h.msg) ||
        !GetText(r, a[4], where + ": its answer", h.answer))
      return false;
    h.frame = f;
    h.native = channel == "native";
    h.code = static_cast<int>(v);
    out.host.push_back(std::move(h));
  }
  return true;
}

}  // namespace

// Writes the values as they are, without checking them. The limits are applied in
// ParseRecording(), so a value beyond them gives a file that is refused when read.
std::string SaveRecording(const RoundRecording& rec) {
  std::string s =
      "{\"morvane_recording\":" + std::to_string(RoundRecording::kFormat) + ",\n\"build\":" + Str(rec.build) +
      ",\n\"seed\":" + std::to_string(rec.seed) + ",\n\"screen\":[" + std::to_string(rec.screenWidth) + "," +
      std::to_string(rec.screenHeight) + "],\n\"max_texture_size\":" + std::to_string(rec.maxTextureSize) +
      ",\n\"dev_keys\":" + (rec.devKeys ? "true" : "false") +
      ",\n\"keyboard\":" + (rec.keyboard ? "true" : "false") +
      ",\n\"player\":" + (rec.bot ? "\"bot\"" : "\"person\"") +
      ",\n\"frames\":" + std::to_string(rec.frames) + ",\n\"prefs\":{";
  bool first = true;
  for (auto& [k, v] : rec.prefs) {
    s += (first ? "\n" : ",\n") + Str(k) + ":" + Str(v);
    first = false;
  }
  s += "},\n\"frame_times\":[";
  // A window's frames each have a length of their own: changes on consecutive frames share one
  // entry, [step to the first, its length, the next frame's, ...].
  int64_t f = 0;
  // Lengths a, b, c and d for frames 1, 2, 3 and 10 become [1,a,b,c] and [7,d]: f is left at the
  // last frame written, so the next step counts from 3. An entry ends at 64 lengths; a longer run
  // goes on in a new entry with step 1.
  for (size_t i = 0; i < rec.frameTimes.size();) {
    s += (i ? ",\n[" : "[") + std::to_string(rec.frameTimes[i].frame - f);
    size_t j = i;
    do {
      s += "," + Num(rec.frameTimes[j].dt);
      f = rec.frameTimes[j].frame;
      ++j;
    } while (j < rec.frameTimes.size() && rec.frameTimes[j].frame == f + 1 && j - i < 64);
    s += "]";
    i = j;
  }
  s += "],\n\"screens\":[";
  f = 0;
  for (size_t i = 0; i < rec.screens.size(); ++i) {
    const auto& t = rec.screens[i];
    s += (i ? "," : "") + std::string("[") + std::to_string(t.frame - f) + "," + std::to_string(t.width) +
         "," + std::to_string(t.height) + "]";
    f = t.frame;
  }
  s += "],\n\"input\":[";
  f = 0;
  // Inputs of one frame have step 0 after the first, so their order in the list is all that tells
  // which came earlier.
  for (size_t i = 0; i < rec.input.size(); ++i) {
    // A line now and then keeps the file readable in a pager.
    s += (i ? (i % 16 == 0 ? ",\n" : ",") : "") + EventText(rec.input[i].frame - f, rec.input[i].event);
    f = rec.input[i].frame;
  }
  s += "],\n\"clock\":[";
  f = 0;
  for (size_t i = 0; i < rec.clock.size(); ++i) {
    const auto& c = rec.clock[i];
    s += (i ? "," : "") + std::string("[") + std::to_string(c.frame - f) +
         (c.utc ? ",\"utc\"," : ",\"local\",") + std::to_string(c.seconds) + "," +
         std::to_string(c.millisecond) + "]";
    f = c.frame;
  }
  s += "],\n\"host\":[";
  f = 0;
  for (size_t i = 0; i < rec.host.size(); ++i) {
    const auto& h = rec.host[i];
    s += (i ? ",\n" : "\n") + std::string("[") + std::to_string(h.frame - f) +
         (h.native ? ",\"native\"," : ",\"ads\",") + std::to_string(h.code) + "," + Str(h.msg) + "," +
         Str(h.answer) + "]";
    f = h.frame;
  }
  return s + "]}\n";
}

// Drops what out held before. When the result is false, out may be partly filled and is not to be
// used. The build is stored but not compared with the running one here.
bool ParseRecording(std::string_view text, RoundRecording& out, std::string* error) {
  Reader r{error};
  out = RoundRecording{};
  std::string why;
  const json j = ParseJson(text, &why);
  if (j.is_discarded()) return r.Fail("not a recording: it is cut short or not JSON (" + why + ")");
  if (!j.is_object()) return r.Fail("not a recording: not a JSON object");
  auto format = j.find("morvane_recording");
  if (format == j.end()) return r.Fail("not a recording: no \"morvane_recording\" field");
  int64_t v = 0;
  if (!GetInt(r, *format, "field \"morvane_recording\"", 0, INT32_MAX, v)) return false;
  // Checked before the other fields, so that a file of another format is named as such instead of
  // failing on a field it lacks.
  if (v != RoundRecording::kFormat)
    return r.Fail("a recording of format " + std::to_string(v) + "; this build reads format " +
                  std::to_string(RoundRecording::kFormat));

  const json* f;
  if (!(f = Field(r, j, "build")) || !GetText(r, *f, "field \"build\"", out.build)) return false;
  if (!(f = Field(r, j, "seed"))) return false;
  // GetInt() stops at the signed range, while a seed may use all 64 bits: 18446744073709551615
  // passes as unsigned, and -1 is refused.
  if (!f->is_number_unsigned() && !(f->is_number_integer() && f->get<int64_t>() >= 0))
    return r.Fail("field \"seed\" must be a whole number from 0 to 18446744073709551615");
  out.seed = f->get<uint64_t>();
  if (!(f = Field(r, j, "screen"))) return false;
  if (!f->is_array() || f->size() != 2) return r.Fail("field \"screen\" must be [width, height]");
  int64_t w = 0, h = 0;
  if (!GetInt(r, (*f)[0], "the screen's width", 1, kMaxScreen, w) ||
      !GetInt(r, (*f)[1], "the screen's height", 1, kMaxScreen, h))
    return false;
  out.screenWidth = static_cast<int>(w);
  out.screenHeight = static_cast<int>(h);
  if (!(f = Field(r, j, "max_texture_size")) || !GetInt(r, *f, "field \"max_texture_size\"", 1, 1 << 20, v))
    return false;
  out.maxTextureSize = static_cast<int>(v);
  if (!(f = Field(r, j, "dev_keys")) || !GetBool(r, *f, "field \"dev_keys\"", out.devKeys)) return false;
  if (!(f = Field(r, j, "keyboard")) || !GetBool(r, *f, "field \"keyboard\"", out.keyboard)) return false;
  std::string player;
  if (!(f = Field(r, j, "player")) || !GetText(r, *f, "field \"player\"", player)) return false;
  if (player != "bot" && player != "person") return r.Fail("field \"player\" must be \"bot\" or \"person\"");
  out.bot = player == "bot";
  // Must come before ReadLists(), which measures the frames of the lists against it. Zero frames
  // are allowed, and frame_times may then be empty.
  if (!(f = Field(r, j, "frames")) ||
      !GetInt(r, *f, "field \"frames\"", 0, RoundRecording::kMaxFrames, out.frames))
    return false;
  if (!(f = Field(r, j, "prefs"))) return false;
  if (!f->is_object()) return r.Fail("field \"prefs\" must be an object of texts");
  for (auto it = f->begin(); it != f->end(); ++it) {
    if (!it->is_string()) return r.Fail("prefs entry \"" + it.key() + "\" must be a text");
    out.prefs[it.key()] = it->get<std::string>();
  }
  return ReadLists(r, j, out);
}

// Writes a .tmp file beside the target and renames it over path once it is complete, so that a
// reader finds the old recording or the whole new one, and a failed write leaves the old one in
// place.
bool WriteRecordingFile(const std::string& path, const RoundRecording& rec, std::string* error) {
  const std::string text = SaveRecording(rec);
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  // write() may take less than it was offered, so the loop goes on from done. An interrupted call
  // is repeated; a result of 0 counts as a failure, as the loop might otherwise never end.
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (fd >= 0) {
    // The calls stand before "&& ok" so that the file is synced and closed even after a failed
    // write, while the earlier failure is kept. Syncing before the rename keeps the new name from
    // pointing at data that has not reached the disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    // Composed before unlink(), which can change errno.
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
  }
  return ok;
}

// When the file cannot be opened or read, or is too big, out is left as it was; only
// ParseRecording() changes it.
bool ReadRecordingFile(const std::string& path, RoundRecording& out, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    text.append(buf, n);
    // Checked after each piece of at most 64 KiB, so that an oversized file is given up early
    // instead of being read into memory whole.
    if (text.size() > RoundRecording::kMaxFileBytes) {
      std::fclose(f);
      if (error) *error = path + " is too big for a recording";
      return false;
    }
  }
  // fread() returns 0 both at the end of the file and on an error; ferror() tells them apart and
  // has to be asked before the stream is closed.
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::string why;
  if (!ParseRecording(text, out, &why)) {
    // The parser sees only the text, so the file's name is put in front here.
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace morvane
