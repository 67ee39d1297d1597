// Byte tables, fixture files, the converter run on pipes, and its expected
// console texts. What differs by platform (temporary folders, the captured
// console, child processes) is in test_system_posix.cpp and
// test_system_windows.cpp.
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string source_file(const std::string& name) {
  return std::string(KALVERON_SOURCE_DIR) + "/" + name;
}

std::string read_source(const std::string& name) {
  std::ifstream file(source_file(name), std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << name;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string ldef_with_counts(const std::string& counts) {
  return std::string(267, '.') + counts;
}

// --- TempDir ---------------------------------------------------------------

void TempDir::write(const std::string& name, const std::string& bytes) const {
  if (!sdts::write_file(file(name), bytes))
    throw std::runtime_error("cannot write " + file(name));
}

bool TempDir::make_folder(const std::string& name) const {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::u8path(file(name)), error);
  return std::filesystem::is_directory(std::filesystem::u8path(file(name)), error);
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(std::filesystem::u8path(file(name)), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> hidden_files(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::u8path(folder), error))
    if (entry.path().filename().u8string()[0] == '.')
      names.push_back(entry.path().filename().u8string());
  return names;
}

std::string archived_transfer(const sdts::Grid& grid, const std::string& prefix) {
  return sdts::gzipped(sdts::tar_archive(
      {{prefix + "/" + prefix + "ldef.ddf", sdts::ldef_module(grid.rows, grid.cols)},
       {prefix + "/" + prefix + "cel0.ddf",
        sdts::cel0_module(grid, sdts::Layout::reused_leader)}}));
}

// --- Child processes -------------------------------------------------------

RunResult run_with_pipes(const std::string& dir, const std::string& input, int timeout_ms) {
  return run_process(dir, {KALVERON_EXE}, input, timeout_ms);
}

DialogueRun run_dialogue(const std::string& ldef, const std::string& cel0) {
  TempDir dir;
  dir.write("1234ldef.ddf", ldef);
  dir.write("1234cel0.ddf", cel0);
  DialogueRun dialogue;
  dialogue.run = run_with_pipes(dir.path(), "1234ldef.ddf\n1234cel0.ddf\nout.tga\n");
  dialogue.image = dir.read("out.tga");
  return dialogue;
}

std::string dialogue_image(const std::string& ldef, const std::string& cel0) {
  const DialogueRun dialogue = run_dialogue(ldef, cel0);
  EXPECT_EQ(dialogue.run.exit_status, 0) << dialogue.run.err;
  return dialogue.image;
}

// --- Expected console texts ------------------------------------------------

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

std::string welcome_box() {
  const std::string tab = "\t", blanks = "        ";
  const std::string box[][2] = {
      {tab, "*************************************************"},
      {tab, "*                                               *"},
      {tab, "*           Welcome to KALVERON.                *"},
      {tab, "*                                               *"},
      {tab, "*                                               *"},
      {tab, "*   The program accepts as input 7.5' SDTS DEM  *"},
      {tab, "*   files (1:24000 scale) and converts them to  *"},
      {blanks, "*   16-bit TGA files suitable for input to      *"},
      {blanks, "*   POV-Ray.  Input files should be of the      *"},
      {tab, "*   form: 'xxxxldef.ddf' and 'xxxxcel0.ddf'.    *"},
      {blanks, "*   These files are two of 18 .ddf files        *"},
      {tab, "*   that result after downloading and unzipping *"},
      {blanks, "*   the SDTS DEM profile. Follow the prompts    *"},
      {blanks, "*   to create the TGA file.                     *"},
      {tab, "*                                               *"},
      {tab, "*   This program was revised 7/15/01 to accept  *"},
      {tab, "*   the new SDTS file format.  The program will *"},
      {tab, "*   currently handle only the smaller           *"},
      {tab, "*   (30m posting) SDTS DEM file. This file      *"},
      {tab, "*   should be ~350KB in size.                   *"},
      {tab, "*                                               *"},
      {tab, "*************************************************"},
  };
  std::string text;
  for (const auto& line : box)
    text += line[0] + line[1] + "\n";
  return text + "\n  Press any key to continue\n";
}

std::string ldef_question() {
  return "\n\nInput the SDTS ldef.ddf module.\n\n"
         "\nThe correct file will look like 'xxxxldef.ddf'\n"
         "\nNote 'el' not 'one'\n"
         "...where the 'xxxx' part should be four digits.\n"
         "Please type in the complete file name including the directory path\n"
         "for example: c:\\7018ldef.ddf\n\n";
}

std::string cel0_question() {
  return "\n\nInput the SDTS cel0.ddf module.\n\n"
         "\nThe correct file will look like 'xxxxcel0.ddf'\n"
         "\nNote 'zero' not 'oh'\n"
         "...where the 'xxxx' part should be four digits.\n"
         "Please type in the complete file name including the directory path\n"
         "for example: c:\\7018cel0.ddf\n\n";
}

std::string output_question() {
  return "\n\nInput the name of the output TGA file\n\n"
         "Please type in the complete file name including the directory path\n"
         "for example: a:\\outfile.tga\n\n";
}

std::string closing() {
  return "Press any key to continue\nDone\n";
}

bool ends_with_closing(const std::string& out) {
  const std::string end = closing();
  return out.size() >= end.size() && out.compare(out.size() - end.size(), end.size(), end) == 0;
}

std::string cannot_open(const std::string& name) {
  return "**Cannot open" + name + "**\nPlease try again.\n\n";
}

}  // namespace testing_support
