// The whole dialogue, end to end, as a user at a terminal sees it and as a
// script drives it through pipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "console_input.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Three rows of four cells from 500 to 1500 m: scale 60 per metre from -30000.
sdts::Grid small_quad() {
  const std::int16_t v = sdts::kVoid;
  const std::int16_t cells[3][4] = {
      {500, 1000, 1500, v},
      {750, 1250, 600, 900},
      {v, 1100, 1400, 520},
  };
  sdts::Grid grid(3, 4);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      grid.at(i, j) = cells[i][j];
  return grid;
}

// The TGA of small_quad: the last record is the bottom row, written first.
std::string small_quad_tga() {
  return Bytes()
      .bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 3, 0, 24, 0})
      // 3rd record: void, 1100 -> 36000, 1400 -> 54000, 520 -> 1200
      .bytes({0, 0, 0, 255, 0xA0, 0x8C, 255, 0xF0, 0xD2, 255, 0xB0, 0x04})
      // 2nd record: 750 -> 15000, 1250 -> 45000, 600 -> 6000, 900 -> 24000
      .bytes({255, 0x98, 0x3A, 255, 0xC8, 0xAF, 255, 0x70, 0x17, 255, 0xC0, 0x5D})
      // 1st record: 500 -> 0, 1000 -> 30000, 1500 -> 60000, void
      .bytes({255, 0x00, 0x00, 255, 0x30, 0x75, 255, 0x60, 0xEA, 0, 0, 0})
      .str();
}

std::string reports_after_cel0() {
  return "\nmax_elevation is:  1500\n"
         "min_elevation is:  500\n\n"
         "elevrange is:  1000\n"
         "\nColormap slope value: 60.00000\n"
         "Colormap intercept value: -30000.00000\n\n";
}

// The dialogue does not depend on the record layout; the runs use the
// sample's.
// Everything a run without retries writes; with `echo` the names typed
// appear after their questions, as a terminal echoes them.
std::string whole_dialogue(bool echo) {
  auto typed = [echo](const std::string& name) { return echo ? name + "\n" : std::string(); };
  return welcome_box() + ldef_question() + typed("7018ldef.ddf") +
         "\nnrows is:  3\nncols is:  4\n" + cel0_question() + typed("7018cel0.ddf") +
         reports_after_cel0() + output_question() + typed("out.tga") +
         "nrows is:  3\nncols is:  4\n" + closing();
}

class Dialogue : public ::testing::Test {
protected:
  void SetUp() override {
    dir.write("7018ldef.ddf", sdts::ldef_module(3, 4));
    dir.write("7018cel0.ddf", sdts::cel0_module(small_quad(), sdts::Layout::reused_leader));
  }
  TempDir dir;
};

// On a pseudo-terminal: POSIX systems only.
#ifndef _WIN32
// A user who mistypes twice, answers every question and presses two keys:
// the screen shows exactly the program's texts and the echo of the names,
// never the keys, and the old output file is replaced entirely.
TEST_F(Dialogue, TerminalRunShowsExactlyTheDialogue) {
  dir.write("out.tga", std::string(5000, 'x'));
  const std::string long_name(45, 'n');
  PtySession pty(dir.path());

  ASSERT_TRUE(pty.wait_for(crlf(welcome_box())));
  ASSERT_TRUE(pty.wait_for_key_mode());
  pty.type("k");
  ASSERT_TRUE(pty.wait_for(crlf(ldef_question())));
  EXPECT_TRUE(pty.echo_on());
  pty.type("\n");
  ASSERT_TRUE(pty.wait_for(crlf(ldef_question())));
  pty.type(long_name + "\n");
  ASSERT_TRUE(pty.wait_for(crlf(ldef_question())));
  pty.type("7018ldef.ddf\n");
  ASSERT_TRUE(pty.wait_for(crlf(cel0_question())));
  pty.type("7018cel0.ddf\n");
  ASSERT_TRUE(pty.wait_for(crlf(output_question())));
  pty.type("out.tga\n");
  ASSERT_TRUE(pty.wait_for(crlf("Press any key to continue\n")));
  ASSERT_TRUE(pty.wait_for_key_mode());
  pty.type("q");
  EXPECT_EQ(pty.finish(), 0);

  const std::string expected =
      welcome_box() + ldef_question() + "\n" + cannot_open("") + ldef_question() + long_name +
      "\n" + cannot_open(long_name.substr(0, 39)) + ldef_question() + "7018ldef.ddf\n" +
      "\nnrows is:  3\nncols is:  4\n" + cel0_question() + "7018cel0.ddf\n" + reports_after_cel0() +
      output_question() + "out.tga\n" + "nrows is:  3\nncols is:  4\n" + closing();
  EXPECT_EQ(pty.transcript(), crlf(expected));
  EXPECT_EQ(dir.read("out.tga"), small_quad_tga());
}
#endif

// A script feeding the names on a pipe, with no terminal at all: the key
// waits return at once and standard output holds the texts alone.
TEST_F(Dialogue, PipedRunNeedsNoKeys) {
  const RunResult run = run_with_pipes(dir.path(), "7018ldef.ddf\n7018cel0.ddf\nout.tga\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, welcome_box() + ldef_question() + "\nnrows is:  3\nncols is:  4\n" +
                         cel0_question() + reports_after_cel0() + output_question() +
                         "nrows is:  3\nncols is:  4\n" + closing());
  EXPECT_EQ(dir.read("out.tga"), small_quad_tga());
}

// A name that is a folder, or missing, does not open: the question comes
// again, also when the answer is a line longer than the name buffer.
TEST_F(Dialogue, NamesThatDoNotOpenAreAskedAgain) {
  const std::string overlong(139, 'z');  // its line break is left for the next read
  const RunResult run = run_with_pipes(dir.path(), ".\n7018ldef.ddf\nnone.ddf\n" + overlong +
                                                       "\n7018cel0.ddf\n" + "/\nout.tga\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out,
            welcome_box() + ldef_question() + cannot_open(".") + ldef_question() +
                "\nnrows is:  3\nncols is:  4\n" + cel0_question() + cannot_open("none.ddf") +
                cel0_question() + cannot_open(overlong.substr(0, 39)) + cel0_question() +
                cannot_open("") + cel0_question() + reports_after_cel0() + output_question() +
                cannot_open("/") + output_question() + "nrows is:  3\nncols is:  4\n" + closing());
  EXPECT_EQ(dir.read("out.tga"), small_quad_tga());
}

// On a pseudo-terminal: POSIX systems only.
#ifndef _WIN32
// Ctrl-D at a question ends standard input: the run stops with a message
// and exit status 1, and the closing key wait still holds the screen.
TEST_F(Dialogue, EndOfInputOnTheTerminalStopsTheRun) {
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.wait_for_key_mode());
  pty.type(" ");
  ASSERT_TRUE(pty.wait_for(crlf(ldef_question())));
  pty.type("7018ldef.ddf\n");
  ASSERT_TRUE(pty.wait_for(crlf(cel0_question())));
  pty.type("\x04");
  ASSERT_TRUE(pty.wait_for(crlf("Press any key to continue\n")));
  ASSERT_TRUE(pty.wait_for_key_mode());
  pty.type("\x04");  // out of canonical mode Ctrl-D is just a key
  EXPECT_EQ(pty.finish(), 1);
  EXPECT_NE(pty.transcript().find(crlf(
                cel0_question() +
                "kalveron: standard input ended before the cel0 file was named\n" + closing())),
            std::string::npos);
  EXPECT_FALSE(dir.exists("out.tga"));
}

// Ctrl-C during a key wait ends the program with the terminal's line
// editing and echo put back.
TEST_F(Dialogue, InterruptDuringKeyWaitRestoresTheTerminal) {
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.wait_for(crlf(welcome_box())));
  ASSERT_TRUE(pty.wait_for_key_mode());
  pty.type("\x03");
  EXPECT_EQ(pty.finish(), -1);  // ended by the signal
  EXPECT_TRUE(pty.echo_on());
}
#endif

// A name refused at one of the three questions: the "**Cannot open" retry on
// standard output, one line on standard error saying why, and nothing
// created, emptied or replaced.
struct RefusalCase : NamedCase {
  int question;       // 0: ldef, 1: cel0, 2: output
  std::string typed;  // the refused line
  std::string err;    // standard error, after "kalveron: "
};

class Refusal : public Dialogue, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, RetriesAndSaysWhy) {
  const RefusalCase& c = GetParam();
  ASSERT_TRUE(dir.make_folder("terrains"));
  std::filesystem::create_hard_link(dir.file("7018cel0.ddf"), dir.file("link.ddf"));
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(dir.file("pipe.ddf").c_str(), 0644), 0);  // a FIFO: POSIX systems only
#endif
  const std::string cel0 = dir.read("7018cel0.ddf"), ldef = dir.read("7018ldef.ddf");
  std::string names[3] = {"7018ldef.ddf\n", "7018cel0.ddf\n", "out.tga\n"};
  names[c.question] = c.typed + "\n" + names[c.question];
  const RunResult run = run_with_pipes(dir.path(), names[0] + names[1] + names[2]);

  const std::string shown = c.typed.substr(0, 39);
  std::string questions[3] = {ldef_question(), cel0_question(), output_question()};
  questions[c.question] += cannot_open(shown) + questions[c.question];
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "kalveron: " + c.err + "\n");
  EXPECT_EQ(run.out, welcome_box() + questions[0] + "\nnrows is:  3\nncols is:  4\n" +
                         questions[1] + reports_after_cel0() + questions[2] +
                         "nrows is:  3\nncols is:  4\n" + closing());
  EXPECT_EQ(dir.read("out.tga"), small_quad_tga());
  EXPECT_EQ(dir.read("7018cel0.ddf"), cel0);
  EXPECT_EQ(dir.read("7018ldef.ddf"), ldef);
  if (c.typed.size() > 39) {
    EXPECT_FALSE(dir.exists(shown)) << "a file under the cut name";
  }
}

const std::string kLongOutput = "terrains/terrain_of_my_favourite_quad_2024.tga";
const std::string kLongInput(45, 'n');

INSTANTIATE_TEST_SUITE_P(
    Table, Refusal,
    ::testing::Values(
        RefusalCase{{"missing ldef"}, 0, "none.ddf", "none.ddf: no such file"},
        RefusalCase{{"ldef a directory"}, 0, "/", "/: a directory, not a file"},
        RefusalCase{{"empty ldef name"}, 0, "", "an empty name names no file"},
        RefusalCase{{"cel0 a pipe"}, 1, "pipe.ddf", "pipe.ddf: a pipe or a socket, not a file"},
        RefusalCase{{"ldef a device"}, 0, "/dev/zero", "/dev/zero: a device, not a file"},
        RefusalCase{{"cel0 a device"}, 1, "/dev/zero", "/dev/zero: a device, not a file"},
        RefusalCase{{"cel0 name too long"},
                    1,
                    kLongInput,
                    kLongInput.substr(0, 39) +
                        ": the name typed is longer than 39 characters; names hold at most 39"},
        RefusalCase{{"output name too long"},
                    2,
                    kLongOutput,
                    kLongOutput.substr(0, 39) +
                        ": the name typed is longer than 39 characters; names hold at most 39"},
        RefusalCase{{"output is the cel0"},
                    2,
                    "7018cel0.ddf",
                    "7018cel0.ddf: the output would replace one of the modules read"},
        RefusalCase{{"output is the ldef by another path"},
                    2,
                    "./7018ldef.ddf",
                    "./7018ldef.ddf: the output would replace one of the modules read"},
        RefusalCase{{"output is a hard link of the cel0"},
                    2,
                    "link.ddf",
                    "link.ddf: the output would replace one of the modules read"},
        RefusalCase{{"output a directory"}, 2, "terrains", "terrains: a directory, not a file"},
        RefusalCase{
            {"output in a missing folder"}, 2, "none/out.tga", "none/out.tga: no such file"}),
    CaseName());

// A names file written with CR LF line ends reads as with LF alone.
TEST_F(Dialogue, NamesWithCarriageReturnLineFeedEnds) {
  const RunResult run = run_with_pipes(dir.path(), "7018ldef.ddf\r\n7018cel0.ddf\r\nout.tga\r\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, whole_dialogue(false));
  EXPECT_EQ(dir.read("out.tga"), small_quad_tga());
}

// The longest name, 39 characters, with CR LF: the carriage return is not a
// 40th character.
TEST_F(Dialogue, ALongestNameWithCarriageReturnIsNotTooLong) {
  const std::string name = std::string(35, 'o') + ".tga";
  const RunResult run = run_with_pipes(dir.path(), "7018ldef.ddf\n7018cel0.ddf\n" + name + "\r\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read(name), small_quad_tga());
}

// On a pseudo-terminal: POSIX systems only.
#ifndef _WIN32
struct KeyCase : NamedCase {
  std::string bytes;  // what the terminal sends for the key
};

class WholeKey : public Dialogue, public ::testing::WithParamInterface<KeyCase> {};

// The key pressed at each wait is consumed whole, whatever the terminal
// sends for it: none of its bytes reaches the name read after the first wait
// or the shell that reads after the program ends (here a `read` that shows
// what it got).
TEST_P(WholeKey, IsConsumedAtBothWaits) {
  const std::string key = GetParam().bytes;
  PtySession pty(dir.path(),
                 {"/bin/sh", "-c",
                  std::string(KALVERON_EXE) + "; IFS= read -r rest; printf '[%s]' \"$rest\""});
  ASSERT_TRUE(pty.wait_for_key_mode());
  pty.type(key);
  ASSERT_TRUE(pty.wait_for(crlf(ldef_question())));
  pty.type("7018ldef.ddf\n");
  ASSERT_TRUE(pty.wait_for(crlf(cel0_question())));
  pty.type("7018cel0.ddf\n");
  ASSERT_TRUE(pty.wait_for(crlf(output_question())));
  pty.type("out.tga\n");
  ASSERT_TRUE(pty.wait_for(crlf("Press any key to continue\n")));
  ASSERT_TRUE(pty.wait_for_key_mode());
  pty.type(key);
  ASSERT_TRUE(pty.wait_for(crlf("Done\n")));
  pty.type("\n");
  EXPECT_EQ(pty.finish(), 0);

  EXPECT_EQ(pty.transcript(), crlf(whole_dialogue(true) + "\n") + "[]");
  EXPECT_EQ(dir.read("out.tga"), small_quad_tga());
}

INSTANTIATE_TEST_SUITE_P(Keys, WholeKey,
                         ::testing::Values(KeyCase{{"letter"}, "k"},
                                           KeyCase{{"up arrow"}, "\x1b[A"},
                                           KeyCase{{"F1"}, "\x1bOP"}, KeyCase{{"F5"}, "\x1b[15~"},
                                           KeyCase{{"Escape"}, "\x1b"},
                                           KeyCase{{"letter outside ASCII"}, "\xc3\xa9"}),
                         CaseName());
#endif

// Lines typed for one run are not read by the next: a caller that closes one
// input and opens another gets the same descriptor number back, and what the
// console had read ahead from the first must not show up as the second's
// first name.
TEST(ConsoleInput, ANewStreamStartsWithNothingReadAhead) {
  const int fd = ::dup(STDIN_FILENO);  // a number of our own to reuse
  ASSERT_GE(fd, 0);
  char name[40];

  ASSERT_EQ(console_input::pipe_with("first.ddf\nleft-over.ddf\n", fd), fd);
  console::use_streams(fd, stdout);
  ASSERT_TRUE(console::read_line(name, 40, 100));
  EXPECT_STREQ(name, "first.ddf");

  ASSERT_EQ(console_input::pipe_with("second.ddf\n", fd), fd);
  console::use_streams(fd, stdout);
  ASSERT_TRUE(console::read_line(name, 40, 100));
  EXPECT_STREQ(name, "second.ddf");
  EXPECT_FALSE(console::read_line(name, 40, 100));  // and then its end

  console::use_streams(STDIN_FILENO, nullptr);
  ::close(fd);
}

}  // namespace
