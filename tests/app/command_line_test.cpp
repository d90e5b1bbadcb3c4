// The command line: what it accepts and the message for each value it cannot use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace morvane {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, ValuesAreReadIntoTheirOptions) {
  CommandLine c;
  std::string error;
  // The seed given is 2^64 - 1, the largest that fits, so it has to be read as an unsigned 64-bit
  // number. ASSERT stops the test here if parsing fails, since the checks below would then only
  // repeat that failure.
  ASSERT_TRUE(
      ParseCommandLine({"--headless", "--bot", "--rounds", "3", "--seed", "18446744073709551615",
                        "--data-dir", "/tmp/d", "--host", "h.json", "--window", "720x1280", "--dev-keys"},
                       c, error))
      << error;
  EXPECT_TRUE(c.headless);
  EXPECT_TRUE(c.bot);
  EXPECT_TRUE(c.devKeys);
  EXPECT_EQ(c.rounds, 3);
  EXPECT_EQ(c.seed, UINT64_MAX);
  EXPECT_EQ(c.dataDir, "/tmp/d");
  EXPECT_EQ(c.host, "h.json");
  EXPECT_EQ(c.windowWidth, 720);
  EXPECT_EQ(c.windowHeight, 1280);

  // The same object is parsed into again on purpose: with no arguments every value checked here
  // must be back at its default, not left over from the call before.
  ASSERT_TRUE(ParseCommandLine({}, c, error));
  EXPECT_EQ(c.frames, 600);
  EXPECT_EQ(c.seed, 1u);
  EXPECT_TRUE(c.dataDir.empty());  // the program puts the player's folder in
  EXPECT_EQ(c.windowWidth, 540);
  // Both ends of the ranges are allowed: 10000000 is kMaxFrames itself, and 0 is a seed like
  // others. The rounds pass because --bot comes with them.
  ASSERT_TRUE(ParseCommandLine({"--frames", "10000000", "--seed", "0", "--bot", "--rounds", "1"}, c, error));
  EXPECT_EQ(c.frames, kMaxFrames);
  ASSERT_TRUE(ParseCommandLine({"--frames", "1", "--screenshot", "a.png"}, c, error)) << error;
  // Asking for help counts as a successful parse, so a caller has to look at the flag and not just
  // at the return value.
  ASSERT_TRUE(ParseCommandLine({"-h"}, c, error));
  EXPECT_TRUE(c.help);
}

TEST(CommandLine, WhatCannotBeUsedIsRefusedWithAMessage) {
  // The message is looked for as a part of the error, so one row of a kind can spell out the range
  // and the others give only the beginning.
  struct Case {
    Args args;
    const char* message;
  };
  // The rows sit on the edges of each rule. 10000001 is one above the frame limit and
  // 18446744073709551616 one above the largest seed; both are refused, not clamped. A word such as
  // "-1" is taken as the value and then fails as a number, while "--bot" after --frames means that
  // the value is missing. An empty value is not a missing one either: it has its own message.
  const Case cases[] = {
      {{"--frames", "-1"}, "--frames wants a whole number from 1 to 10000000, not \"-1\""},
      {{"--frames", "abc"}, "--frames wants a whole number"},
      {{"--frames", "0"}, "--frames wants a whole number"},
      {{"--frames", "10000001"}, "--frames wants a whole number"},
      {{"--frames", "99999999999999999999999"}, "--frames wants a whole number"},
      {{"--frames", "12.5"}, "--frames wants a whole number"},
      {{"--frames", " 5"}, "--frames wants a whole number"},
      {{"--frames", ""}, "--frames wants a whole number"},
      {{"--frames"}, "--frames needs a value (N)"},
      {{"--frames", "--bot"}, "--frames needs a value (N)"},
      {{"--bot", "--rounds", "0"}, "--rounds wants a whole number from 1 to 100000"},
      {{"--bot", "--rounds", "-3"}, "--rounds wants a whole number"},
      {{"--rounds", "3"}, "--rounds plays whole rounds with the bot: add --bot"},
      {{"--seed", "abc"}, "--seed wants a whole number from 0 to 18446744073709551615, not \"abc\""},
      {{"--seed", "-1"}, "--seed wants a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed wants a whole number"},
      {{"--seed", "0x10"}, "--seed wants a whole number"},
      {{"--window", "540"}, "--window wants WIDTHxHEIGHT"},
      {{"--window", "x960"}, "--window wants WIDTHxHEIGHT"},
      {{"--window", "540x"}, "--window wants WIDTHxHEIGHT"},
      {{"--window", "0x0"}, "--window wants WIDTHxHEIGHT, each from 16 to 8192"},
      {{"--window", "100000x960"}, "--window wants WIDTHxHEIGHT"},
      {{"--window", "540x960x2"}, "--window wants WIDTHxHEIGHT"},
      {{"--window", "-540x960"}, "--window wants WIDTHxHEIGHT"},
      {{"--headless", "--screenshot", "f.png"},
       "--screenshot draws in a window: it cannot go with --headless"},
      {{"--data-dir", ""}, "--data-dir wants a non-empty path"},
      {{"--data-dir"}, "--data-dir needs a value (DIR)"},
      {{"--host", ""}, "--host wants a non-empty path"},
      {{"--screenshot"}, "--screenshot needs a value (FILE)"},
      {{"--fast"}, "unknown option --fast"},
      {{"-x"}, "unknown option -x"},
      {{"rounds"}, "unexpected argument rounds"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    // Puts the row's arguments into any failure message; the table runs in one loop, so the
    // failing row could not be told otherwise.
    SCOPED_TRACE(joined);
    // Fresh for each row, so a message left by the row before cannot satisfy this one.
    CommandLine out;
    std::string error;
    // EXPECT, not ASSERT, lets the remaining rows run after a failure.
    EXPECT_FALSE(ParseCommandLine(c.args, out, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(CommandLine, HelpListsEveryOptionAndTheExitStatuses) {
  const std::string help = CommandLineHelp();
  // Each option is searched together with the name of its value, so renaming a placeholder in the
  // help text fails here too.
  for (const char* o :
       {"--help", "--headless", "--frames N", "--rounds N", "--bot", "--seed N", "--data-dir DIR",
        "--host FILE", "--window WxH", "--screenshot FILE", "--dev-keys", "--has-window"})
    EXPECT_NE(help.find(o), std::string::npos) << o;
  // The variable is expected by name, not replaced by the folder it stands for on this machine.
  EXPECT_NE(help.find("$XDG_DATA_HOME/morvane"), std::string::npos);
  // The statuses 2 and 4 are the ones the tests of the built program expect from real runs, so
  // text and behaviour have to change together.
  EXPECT_NE(help.find("2 the command line cannot be used, or another game uses the data folder"),
            std::string::npos);
  EXPECT_NE(help.find("4 the game ran but progress could not be saved"), std::string::npos);
}

}  // namespace
}  // namespace morvane
