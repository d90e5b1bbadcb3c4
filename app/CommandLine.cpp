/*
 * Turns the argument list into a CommandLine by way of one table, kOptions, from which the help
 * text is also built. ParseCommandLine looks each argument up with Find, takes the following
 * argument when the option wants a value, and hands it to the option's setter. Setters check the
 * value through Whole, Count or NotEmpty and write the message on failure, which ends parsing at
 * once. Rules between options are checked after the loop, so the order of arguments does not
 * matter to them.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace morvane {

namespace {

using Setter = bool (*)(CommandLine& c, const std::string& value, std::string& error);

// One option: a flag (no value) or an option with a value, and its line in --help.
struct Option {
  const char* name;
  const char* value;  // shown in --help; null for a flag
  const char* help;
  // Returning false stops the parse, so a setter must fill error first. The flags return their own
  // assignment, which is true.
  Setter set;
};

// A decimal number without sign or spaces within [lo, hi].
bool Whole(const std::string& text, unsigned long long lo, unsigned long long hi, unsigned long long& out) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits; anything longer is refused,
  // even if it only has leading zeros.
  if (text.empty() || text.size() > 20) return false;
  // Checked before converting because strtoull itself accepts leading spaces and a sign and stops
  // quietly at the first other character.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
  // reject a good number. 99999999999999999999 passes the length check and is caught this way.
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The lower limit is 1, so 0 cannot be given; rounds and trace keep 0 to mean not asked for.
bool Count(const char* name, const std::string& v, long max, long& out, std::string& error) {
  unsigned long long n = 0;
  if (!Whole(v, 1, static_cast<unsigned long long>(max), n)) {
    error =
        std::string(name) + " wants a whole number from 1 to " + std::to_string(max) + ", not \"" + v + "\"";
    return false;
  }
  out = static_cast<long>(n);
  return true;
}

// Only emptiness is checked; whether the path exists or can be written is not known here.
bool NotEmpty(const char* name, const std::string& v, std::string& out, std::string& error) {
  if (v.empty()) {
    error = std::string(name) + " wants a non-empty path";
    return false;
  }
  out = v;
  return true;
}

// Find returns the first entry for -h, so --help must stay first. The order is also that of the
// help text.
const Option kOptions[] = {
    {"--help", nullptr, "this text",
     [](CommandLine& c, const std::string&, std::string&) { return c.help = true; }},
    {"--headless", nullptr, "run without a window (no display, no sound)",
     [](CommandLine& c, const std::string&, std::string&) { return c.headless = true; }},
    {"--frames", "N", "run N frames of 1/60 s, then print the state (default 600; --rounds instead)",
     [](CommandLine& c, const std::string& v, std::string& e) {
       return Count("--frames", v, kMaxFrames, c.frames, e);
     }},
    {"--rounds", "N", "with --bot: play N whole rounds and print one JSON line per round",
     [](CommandLine& c, const std::string& v, std::string& e) {
       return Count("--rounds", v, kMaxRounds, c.rounds, e);
     }},
    {"--bot", nullptr, "the player's rider is steered by a bot through the on-screen stick",
     [](CommandLine& c, const std::string&, std::string&) { return c.bot = true; }},
    {"--seed", "N", "seed of the game's random numbers, 0 to 2^64-1 (default 1)",
     [](CommandLine& c, const std::string& v, std::string& e) {
       unsigned long long n = 0;
       if (!Whole(v, 0, UINT64_MAX, n)) {
         e = "--seed wants a whole number from 0 to 18446744073709551615, not \"" + v + "\"";
         return false;
       }
       c.seed = n;
       return true;
     }},
    {"--data-dir", "DIR",
     "where progress is saved (DIR/prefs.json), one game at a time per folder;\n"
     "default $XDG_DATA_HOME/morvane, else ~/.local/share/morvane",
     [](CommandLine& c, const std::string& v, std::string& e) {
       return NotEmpty("--data-dir", v, c.dataDir, e);
     }},
    {"--host", "FILE", "desktop host settings (rewarded video readiness, remote configuration)",
     [](CommandLine& c, const std::string& v, std::string& e) { return NotEmpty("--host", v, c.host, e); }},
    {"--window", "WxH", "window size (default 540x960)",
     [](CommandLine& c, const std::string& v, std::string& e) {
       // Splits at the first x: 540x960 gives 540 and 960, while 540x960x2 leaves "960x2", which
       // Whole refuses.
       const size_t x = v.find('x');
       unsigned long long w = 0, h = 0;
       if (x == std::string::npos || !Whole(v.substr(0, x), kMinWindowSide, kMaxWindowSide, w) ||
           !Whole(v.substr(x + 1), kMinWindowSide, kMaxWindowSide, h)) {
         e = "--window wants WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) + " to " +
             std::to_string(kMaxWindowSide) + " (e.g. 540x960), not \"" + v + "\"";
         return false;
       }
       // Stored only after both sides have passed, so a bad height does not leave a new width
       // behind.
       c.windowWidth = static_cast<int>(w);
       c.windowHeight = static_cast<int>(h);
       return true;
     }},
    {"--screenshot", "FILE",
     "render --frames N frames in a window and write FILE (PNG, or JPEG for .jpg/.jpeg)",
     [](CommandLine& c, const std::string& v, std::string& e) {
       return NotEmpty("--screenshot", v, c.screenshot, e);
     }},
    {"--record", "FILE", "write a recording of the run to FILE (the seed, the saved record, the input)",
     [](CommandLine& c, const std::string& v, std::string& e) {
       return NotEmpty("--record", v, c.record, e);
     }},
    {"--replay", "FILE",
     "play a recording back headless, printing its round lines (and --trace); exit status 5\n"
     "when it was made by another build, 6 when the replay parted from it",
     [](CommandLine& c, const std::string& v, std::string& e) {
       return NotEmpty("--replay", v, c.replay, e);
     }},
    {"--trace", "N", "print a digest of the world every N frames",
     [](CommandLine& c, const std::string& v, std::string& e) {
       return Count("--trace", v, kMaxFrames, c.trace, e);
     }},
    {"--dev-keys", nullptr, "enable the developer keys",
     [](CommandLine& c, const std::string&, std::string&) { return c.devKeys = true; }},
    {"--has-window", nullptr, "exit 0 when this build has the window backend",
     [](CommandLine& c, const std::string&, std::string&) { return c.hasWindow = true; }},
};

const Option* Find(const std::string& name) {
  if (name == "-h") return &kOptions[0];
  // Names must match in full, so "--frames=10" is an unknown option; the value has to be the next
  // argument.
  for (const Option& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  // Starts from the defaults, so nothing from an earlier parse remains. After a failure out still
  // holds the options read before it.
  out = CommandLine{};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& k = args[i];
    const Option* o = Find(k);
    if (!o) {
      error = (k.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + k;
      return false;
    }
    std::string value;
    // Only a leading "--" counts as a flag here: in "--frames -5" the "-5" reaches the setter,
    // which refuses the sign, and a path may begin with a single dash.
    if (o->value) {
      // A flag where the value should be is a value left out, not a strange value.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = k + " needs a value (" + o->value + ")";
        return false;
      }
      // Steps past the value so that the loop does not read it as an option. A repeated option
      // simply overwrites the earlier value.
      value = args[++i];
    }
    if (!o->set(out, value, error)) return false;
  }
  // Help is granted before the combination checks, so "--help --rounds 3" succeeds without --bot;
  // a bad option anywhere still fails in the loop.
  if (out.help) return true;
  if (out.rounds > 0 && !out.bot) {
    error = "--rounds plays whole rounds with the bot: add --bot";
    return false;
  }
  if (!out.screenshot.empty() && out.headless) {
    error = "--screenshot draws in a window: it cannot go with --headless";
    return false;
  }
  return true;
}

std::string CommandLineHelp() {
  std::string s = "usage: morvane [options]\n";
  for (const Option& o : kOptions) {
    std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    // Help texts start at column 22: "  --data-dir DIR" is 16 characters long and gets 6 spaces. A
    // longer left part would be kept whole, not cut.
    if (left.size() < 22) left.resize(22, ' ');
    std::string help = o.help;
    // Indents continuation lines to the same column. The search resumes after the newline just
    // handled, so it does not find that one again.
    for (size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', nl + 1))
      help.insert(nl + 1, std::string(22, ' '));
    s += left + help + "\n";
  }
  s += "exit status: 0 done; 1 the game could not run (load failed, a round did not finish, no\n"
       "  screenshot); 2 the command line cannot be used, or another game uses the data folder;\n"
       "  4 the game ran but progress could not be saved (the reason is on stderr)\n";
  return s;
}

}  // namespace morvane
