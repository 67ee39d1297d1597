// The Windows executable's dialogue at a console: Wine's console on a
// pseudo-terminal, which the Windows program reads with the console API.
// Built when the Linux build is given the Windows executable
// (-DKALVERON_WINDOWS_EXE=...) and Wine is installed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// The texts as Wine's console draws them: letters only (wait_for_drawn).
std::string letters_of(const std::string& text) {
  std::string letters;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
      letters += c;
  return letters;
}

class WindowsConsole : public ::testing::Test {
protected:
  void SetUp() override {
    const sdts::Grid grid = sdts::quad_terrain(30, 20, 5, true);
    dir.write("7018ldef.ddf", sdts::ldef_module(grid.rows, grid.cols));
    dir.write("7018cel0.ddf", sdts::cel0_module(grid, sdts::Layout::own_leaders));
    image = dialogue_image(sdts::ldef_module(grid.rows, grid.cols),
                           sdts::cel0_module(grid, sdts::Layout::own_leaders));
  }
  TempDir dir;
  std::string image;  // the Linux build's, from the same names
};

// Wine's console reads the terminal once it has switched it out of
// canonical mode (bytes typed before that switch are flushed), and, like a
// terminal, echoes a key typed before the program turns echo off for its
// wait. The program's console mode cannot be seen from outside: the key
// comes a moment after the prompt.
void as_the_wait_begins(PtySession& console) {
  ASSERT_TRUE(console.wait_for_key_mode(30000)) << "Wine's console never read the terminal";
  std::this_thread::sleep_for(std::chrono::seconds(2));
}

// Presses `key` at a key wait whose end draws `next`. The first key at
// Wine's console in a while has it start its desktop process, which takes
// ten seconds or more where there is no display (and then goes on without
// one): the end of the wait is waited for a minute.
bool press_at_the_wait(PtySession& console, const std::string& key, const std::string& next) {
  as_the_wait_begins(console);
  console.type(key);
  return console.wait_for_drawn(next, 60000);
}

// Each key wait takes one key, unechoed, from the console; the names typed
// are echoed by the console's line input; the image is the Linux build's.
TEST_F(WindowsConsole, KeyWaitsTakeOneKeyAndTheNamesAreTyped) {
  PtySession console(dir.path(), {WINE_EXE, WINDOWS_EXE});
  ASSERT_TRUE(console.wait_for_drawn(letters_of("Press any key to continue")));
  ASSERT_TRUE(press_at_the_wait(console, "k", letters_of(ldef_question()))) << console.drawn();
  console.type("7018ldef.ddf\r");
  ASSERT_TRUE(console.wait_for_drawn("7018ldef.ddf"));  // the echo
  ASSERT_TRUE(console.wait_for_drawn(letters_of(cel0_question())));
  console.type("7018cel0.ddf\r");
  ASSERT_TRUE(console.wait_for_drawn("7018cel0.ddf"));
  ASSERT_TRUE(console.wait_for_drawn(letters_of(output_question())));
  console.type("out.tga\r");
  ASSERT_TRUE(console.wait_for_drawn(letters_of("out.tga")));
  ASSERT_TRUE(console.wait_for_drawn(letters_of("Press any key to continue")));
  ASSERT_TRUE(press_at_the_wait(console, "q", "Done")) << console.drawn();
  EXPECT_EQ(console.finish(20000), 0);
  // No key was echoed: the box's closing line is followed by the wait's
  // text and that by the question, with nothing between.
  EXPECT_NE(console.drawn().find(letters_of("to continue" + ldef_question())), std::string::npos)
      << console.drawn();
  EXPECT_EQ(console.drawn().find("Doneq"), std::string::npos);
  EXPECT_EQ(dir.read("out.tga"), image);
}

// Ctrl-C at a key wait ends the run as Windows ends a program on Ctrl-C:
// exit code 0xC000013A, of which Wine passes on the low byte.
TEST_F(WindowsConsole, CtrlCAtAKeyWaitEndsTheRunWithItsStatus) {
  PtySession console(dir.path(), {WINE_EXE, WINDOWS_EXE});
  ASSERT_TRUE(console.wait_for_drawn(letters_of("Press any key to continue")));
  as_the_wait_begins(console);
  console.type("\x03");
  EXPECT_EQ(console.finish(20000), 0x3A);
  EXPECT_FALSE(dir.exists("out.tga"));
}

}  // namespace
