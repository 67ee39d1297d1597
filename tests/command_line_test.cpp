// The argument forms, as scripts run them: plain process runs with no
// terminal and no standard input.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "extensions/command_line.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Checks what the program prints, returns and writes when its files are named as arguments, taking
// the question-and-answer dialogue as the reference. Each test fills a temporary folder with a
// small transfer and has the dialogue convert it. It then runs the argument form there and
// compares the image byte for byte, together with the output texts and the exit status. The table
// at the centre pairs argument lists with expected results, while the tests after it cover names
// that start with a dash, both record layouts and a conversion that warns.
const sdts::Grid kGrid = sdts::synthetic_terrain(6, 7, 11);

// What the dialogue reports for the pair in `dir` (the grid size, the range,
// slope and intercept), its own texts taken out.
std::string dialogue_reports(const TempDir& dir) {
  // The three lines answer the ldef, cel0 and output questions in that order. The run leaves
  // dialogue.tga in the folder, a name that no case of the table uses for its own image.
  const RunResult dialogue =
      run_with_pipes(dir.path(), "1234ldef.ddf\n1234cel0.ddf\ndialogue.tga\n");
  std::string out = dialogue.out;
  // Each text is cut once, where it first occurs. The grid size is printed twice, after the ldef
  // question and again after the output question. Joining the second copy to the output question
  // and the closing removes that one and leaves the first, which belongs to the reports.
  for (const std::string& text : {welcome_box(), ldef_question(), cel0_question(),
                                  output_question() + "nrows is:  6\nncols is:  7\n" + closing()}) {
    const std::size_t at = out.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    // Erasing at npos would throw std::out_of_range, so a text that is not found is recorded as a
    // failure by the check above and skipped.
    if (at != std::string::npos)
      out.erase(at, text.size());
  }
  return out;
}

RunResult run(const TempDir& dir, const std::vector<std::string>& arguments) {
  // The arguments stay separate elements after the program's path, so an empty name, as in the
  // case "an empty output name", still counts as an argument.
  std::vector<std::string> command = {KALVERON_EXE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_process(dir.path(), command, "");
}

// The TGA the dialogue writes for the pair in `dir`.
std::string dialogue_tga(const TempDir& dir, const std::string& ldef, const std::string& cel0) {
  // Both names go through the dialogue's questions, so they must keep to the 39 characters it
  // accepts. A second call for the same folder writes to dialogue.tga again, which is why the
  // bytes are returned rather than the name.
  const RunResult dialogue = run_with_pipes(dir.path(), ldef + "\n" + cel0 + "\ndialogue.tga\n");
  EXPECT_EQ(dialogue.exit_status, 0) << dialogue.err;
  return dir.read("dialogue.tga");
}

// The base class is the first member of the aggregate, hence the inner braces around the name at
// the start of each case, as in {{"folder"}, {"lakeview"}, 0, ...}. The fields follow by position,
// so a new one in the middle shifts the values of the whole table.
struct FormCase : NamedCase {
  std::vector<std::string> arguments;
  int exit_status;
  std::string out;  // "reports": the report lines; "usage": the usage text
  std::string err;  // "", or the first line of standard error
  std::string tga;  // the image that must be written, or ""
};

class ArgumentForm : public ::testing::TestWithParam<FormCase> {};

// Each form in a folder holding a transfer 1234 (ldef, cel0, no catalog) and
// a file "old.tga": what goes to standard output and error, the exit status,
// and the image written (equal to the dialogue's) or none.
TEST_P(ArgumentForm, DoesWhatItSays) {
  const FormCase& c = GetParam();
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(6, 7));
  dir.write("1234cel0.ddf", sdts::cel0_module(kGrid, sdts::Layout::reused_leader));
  dir.write("old.tga", "old");
  ASSERT_TRUE(dir.make_folder("quads"));
  ASSERT_TRUE(dir.make_folder("lakeview"));  // a transfer's folder, named unlike its prefix
  // The copies keep the prefix 1234 inside a folder of another name, which shows where a default
  // image name comes from: the folder gives lakeview.tga, a module in it gives 1234.tga. Both are
  // expected in the working folder, not beside the modules.
  dir.write("lakeview/1234ldef.ddf", dir.read("1234ldef.ddf"));
  dir.write("lakeview/1234cel0.ddf", dir.read("1234cel0.ddf"));
  const std::string expected_tga = dialogue_tga(dir, "1234ldef.ddf", "1234cel0.ddf");

  const std::string reports = dialogue_reports(dir);
  // Without this check, a dialogue and an argument run that both printed no elevations would
  // compare as equal.
  ASSERT_NE(reports.find("max_elevation is:  "), std::string::npos);
  const RunResult result = run(dir, c.arguments);
  EXPECT_EQ(result.exit_status, c.exit_status);
  // The words "reports" and "usage" stand for longer texts. Another value is compared as it is,
  // such as the grid size in "missing cel0", where the ldef has already been read and reported
  // when the cel0 fails.
  const std::string out = c.out == "reports" ? reports
                          : c.out == "usage" ? command_line::usage()
                                             : c.out;
  EXPECT_EQ(result.out, out);
  // The slice runs through the first line break, so an expected message must end in one. With
  // nothing on standard error, find gives npos, adding 1 wraps it to 0, and the slice is empty,
  // matching "".
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.err);
  // Status 2 marks arguments that were refused, and its message must be the whole of standard
  // error. For the other statuses just the first line is compared.
  if (c.exit_status == 2) {
    EXPECT_EQ(result.err, c.err) << "one line, and no more";
  }
  if (!c.tga.empty()) {
    EXPECT_EQ(dir.read(c.tga), expected_tga);
  }
  // This holds for the case that writes quads/old.tga too: a file of the same name in another
  // folder is a different file.
  EXPECT_EQ(dir.read("old.tga"), "old");
  if (c.tga.empty()) {
    EXPECT_FALSE(dir.exists("1234.tga"));
  }
}

// Ends the messages of the cases with status 2. Those with status 1, where the arguments were
// understood but a file was at fault, go without it.
const std::string kSeeHelp = "; kalveron --help shows the usage\n";

// At 58 characters, this is longer than the 39 the dialogue takes, a limit that must not apply to
// arguments.
const std::string kLongName = "quads/the_quad_we_walked_through_in_the_summer_of_2024.tga";

// Some cases also fix the order of checks. An output in a missing folder, or one that names the
// cel0, leaves standard output empty, so it is refused before the grid size is printed. A value
// joined by an equals sign is reported with a space: --range=300:200 comes back as --range
// 300:200. The value -2000:100 belongs to --range despite its leading dash.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentForm,
    ::testing::Values(
        FormCase{{"three names"},
                 {"1234ldef.ddf", "1234cel0.ddf", "out.tga"},
                 0,
                 "reports",
                 "",
                 "out.tga"},
        FormCase{{"names of any length"},
                 {"./././././././././././././././././1234ldef.ddf", "1234cel0.ddf", kLongName},
                 0,
                 "reports",
                 "",
                 kLongName},
        FormCase{{"folder"}, {"lakeview"}, 0, "reports", "", "lakeview.tga"},
        FormCase{{"ldef module for its transfer"},
                 {"lakeview/1234ldef.ddf"},
                 0,
                 "reports",
                 "",
                 "1234.tga"},
        FormCase{{"cel0 module for its transfer"},
                 {"lakeview/1234cel0.ddf", "quads/q.tga"},
                 0,
                 "reports",
                 "",
                 "quads/q.tga"},
        FormCase{{"folder and output"}, {".", "quads/q.tga"}, 0, "reports", "", "quads/q.tga"},
        FormCase{{"options after the names"},
                 {"1234ldef.ddf", "1234cel0.ddf", "out.tga", "--"},
                 0,
                 "reports",
                 "",
                 "out.tga"},
        FormCase{{"help"}, {"--help"}, 0, "usage", "", ""},
        FormCase{{"short help"}, {"-h"}, 0, "usage", "", ""},
        FormCase{{"batch without transfers"},
                 {"--output-dir", "out"},
                 2,
                 "",
                 "kalveron: no transfers named" + kSeeHelp,
                 ""},
        FormCase{{"an empty output name"},
                 {"1234ldef.ddf", "1234cel0.ddf", ""},
                 2,
                 "",
                 "kalveron: an empty name among the files named" + kSeeHelp,
                 ""},
        FormCase{{"batch scene with a name"},
                 {"--output-dir=out", "--scene=s.pov", "1234ldef.ddf"},
                 2,
                 "",
                 "kalveron: --scene takes no name with --output-dir, where each scene is "
                 "named after its image" +
                     kSeeHelp,
                 ""},
        FormCase{{"help among names"}, {"1234ldef.ddf", "--help"}, 0, "usage", "", ""},
        FormCase{{"version"}, {"--version"}, 0, "kalveron 1.1.0 (" KALVERON_PLATFORM ")\n", "", ""},
        FormCase{{"unknown option"},
                 {"--fast", "."},
                 2,
                 "",
                 "kalveron: unknown option --fast" + kSeeHelp,
                 ""},
        FormCase{
            {"no names"}, {"--scene", "s.pov"}, 2, "", "kalveron: no files named" + kSeeHelp, ""},
        FormCase{
            {"four names"},
            {"a", "b", "c", "d"},
            2,
            "",
            "kalveron: 4 names, more than LDEF CEL0 OUT.tga (to convert several transfers, name "
            "a folder for their images: --output-dir DIR TRANSFER...)" +
                kSeeHelp,
            ""},
        FormCase{{"scene without its name"},
                 {".", "--scene"},
                 2,
                 "",
                 "kalveron: --scene needs the name of the scene file" + kSeeHelp,
                 ""},
        FormCase{{"a scene file named in a batch"},
                 {"--output-dir", "L", "--scene", "my.pov", "1234ldef.ddf"},
                 2,
                 "",
                 "kalveron: --scene takes no name with --output-dir, where each scene is named "
                 "after its image: my.pov would be read as a transfer" +
                     kSeeHelp,
                 ""},
        FormCase{{"range below the void"},
                 {"--range", "-2000:100", "1234ldef.ddf", "1234cel0.ddf", "out.tga"},
                 2,
                 "",
                 "kalveron: --range -2000:100: LOW must lie above -1000 m, where the void begins" +
                     kSeeHelp,
                 ""},
        FormCase{{"range beyond a million metres"},
                 {"--range", "0:1e9", "1234ldef.ddf", "1234cel0.ddf", "out.tga"},
                 2,
                 "",
                 "kalveron: --range 0:1e9: HIGH must lie below 1000000 m" + kSeeHelp,
                 ""},
        FormCase{{"range reversed"},
                 {"--output-dir", "L", "--range=300:200", "1234ldef.ddf"},
                 2,
                 "",
                 "kalveron: --range 300:200: LOW must lie below HIGH" + kSeeHelp,
                 ""},
        FormCase{{"range not numbers"},
                 {"--mosaic", "m.tga", "--range", "low:high", "."},
                 2,
                 "",
                 "kalveron: --range low:high: not LOW:HIGH, two numbers of metres" + kSeeHelp,
                 ""},
        FormCase{{"missing ldef"},
                 {"none.ddf", "1234cel0.ddf", "out.tga"},
                 1,
                 "",
                 "kalveron: none.ddf: no such file\n",
                 ""},
        FormCase{{"ldef a directory"},
                 {"quads", "1234cel0.ddf", "out.tga"},
                 1,
                 "",
                 "kalveron: quads: a directory, not a file\n",
                 ""},
        FormCase{{"missing cel0"},
                 {"1234ldef.ddf", "none.ddf", "out.tga"},
                 1,
                 "\nnrows is:  6\nncols is:  7\n",
                 "kalveron: none.ddf: no such file\n",
                 ""},
        FormCase{{"output in a missing folder"},
                 {"1234ldef.ddf", "1234cel0.ddf", "none/out.tga"},
                 1,
                 "",
                 "kalveron: none/out.tga: the folder none does not exist; nothing was written\n",
                 ""},
        FormCase{{"output is the cel0"},
                 {"1234ldef.ddf", "1234cel0.ddf", "./1234cel0.ddf"},
                 1,
                 "",
                 "kalveron: ./1234cel0.ddf: the output would replace one of the modules read; "
                 "nothing was written\n",
                 ""},
        FormCase{{"output is the old file"},
                 {"1234ldef.ddf", "1234cel0.ddf", "quads/old.tga"},
                 0,
                 "reports",
                 "",
                 "quads/old.tga"}),
    CaseName());

// "--" ends the options: names that start with a dash are names.
TEST(ArgumentForms, DoubleDashEndsTheOptions) {
  TempDir dir;
  dir.write("-ldef.ddf", sdts::ldef_module(6, 7));
  dir.write("-cel0.ddf", sdts::cel0_module(kGrid, sdts::Layout::own_leaders));
  // The dialogue reads its answers as plain lines, so it can take the dashed names without a
  // marker and supply the reference image.
  const std::string expected = dialogue_tga(dir, "-ldef.ddf", "-cel0.ddf");
  const RunResult result = run(dir, {"--", "-ldef.ddf", "-cel0.ddf", "-out.tga"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // Searching backwards from position 0 can match just at the start, so the result is 0 when the
  // output begins with this text and npos otherwise.
  EXPECT_EQ(result.out.rfind("\nnrows is:  6\nncols is:  7\n", 0), 0u) << result.out;
  EXPECT_EQ(dir.read("-out.tga"), expected);
}

// The argument form writes the dialogue's TGA for both record layouts, and
// for a 10 m quad.
class SameImageAsTheDialogue : public ::testing::TestWithParam<sdts::Layout> {};

TEST_P(SameImageAsTheDialogue, ForBothKindsOfQuad) {
  for (bool ten_metre : {false, true}) {
    SCOPED_TRACE(ten_metre ? "10 m" : "30 m");
    // A new folder for each round keeps the 30 m image from being mistaken for the 10 m one.
    TempDir dir;
    dir.write("1234ldef.ddf", sdts::ldef_module(40, 30));
    // The ldef is the same for both kinds of quad; the difference lies in the cel0 alone.
    dir.write("1234cel0.ddf",
              ten_metre ? sdts::cel0_module(sdts::synthetic_terrain_10m(40, 30, 2), GetParam())
                        : sdts::cel0_module(sdts::synthetic_terrain(40, 30, 2), GetParam()));
    const std::string expected = dialogue_tga(dir, "1234ldef.ddf", "1234cel0.ddf");
    const RunResult result = run(dir, {"1234ldef.ddf", "1234cel0.ddf", "out.tga"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Comparing the files would also succeed if both were cut short alike, so the reference must
    // first have its full size: 18 header bytes and 3 for each of 1200 pixels, 3618 in total.
    ASSERT_EQ(expected.size(), tga_layout::file_size(40, 30));
    EXPECT_EQ(dir.read("out.tga"), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SameImageAsTheDialogue,
                         ::testing::Values(sdts::Layout::own_leaders, sdts::Layout::reused_leader),
                         LayoutName());

// A problem in the conversion is exit status 1 in the argument form too,
// with the image written as the dialogue writes it.
TEST(ArgumentForms, AWarningIsExitStatusOne) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(8, 7));  // two rows more than the records
  dir.write("1234cel0.ddf", sdts::cel0_module(kGrid, sdts::Layout::own_leaders));
  const RunResult result = run(dir, {"."});
  // Status 1 does not mean that no image exists. Here the image is still written at the full 8 by
  // 7 size the ldef gives, with the two rows that have no record left void.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "kalveron: 1234cel0.ddf: the file ends after 6 of 8 rows; the rows not read are "
            "void\n");
  // The image of the folder "." is named after the folder.
  const std::string image = std::filesystem::u8path(dir.path()).filename().u8string() + ".tga";
  EXPECT_EQ(dir.read(image).size(), tga_layout::file_size(8, 7));
}

}  // namespace
