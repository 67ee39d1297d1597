// What a Windows user types and has: names with backslashes and drive
// letters, a names file with CR LF line ends, a transfer whose modules are
// named in upper case, folders named beyond ASCII, an output that exists, a
// module named as the output through another path. Each a run of the
// Windows executable, with what it must say and the image it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// The size is shared by the modules written to disk and by the image the test rebuilds for
// comparison, so changing it here keeps the two in step.
constexpr int kRows = 24, kCols = 18;

// Called afresh for the transfer on disk and for the expected image. The two can be compared only
// because the arguments are fixed and give the same terrain each time.
sdts::Grid quad() {
  return sdts::quad_terrain(kRows, kCols, 21, true);
}

// `path` with every `/` turned into `\`.
std::string backslashed(std::string path) {
  // `path` is a copy, so the caller's string keeps its slashes. In UTF-8 the byte of `/` never
  // occurs inside a longer character, so replacing byte by byte leaves names beyond ASCII whole.
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// The transfer 7018 of quad(), 10 m cells, in the folder `folder` of the
// test's (a UTF-8 name).
void write_transfer(const TempDir& dir, const std::string& folder) {
  dir.make_folder(folder);
  // A failed ASSERT leaves this helper alone, not the test that called it: the failure is recorded
  // and the caller goes on. ASSERT also obliges the helper to return void.
  ASSERT_TRUE(sdts::write_transfer(dir.file(folder + "/7018"), kRows, kCols,
                                   sdts::cel0_module(quad(), sdts::Layout::own_leaders), 10,
                                   "METERS"));
}

// Every module of the transfer in t renamed to upper case, as on a CD.
void upper_case_modules(const TempDir& dir) {
  // A module missing from the folder makes the rename below throw, so this list has to match what
  // write_transfer leaves there.
  for (const char* module : {"catd", "ldef", "cel0", "iref", "ddsh"}) {
    std::string upper = std::string("7018") + module + ".DDF";
    // toupper is undefined for a negative char, hence the cast to unsigned char. Digits and the
    // dot pass unchanged: 7018catd.DDF becomes 7018CATD.DDF.
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::rename(dir.file(std::string("t/7018") + module + ".ddf"), dir.file("t/" + upper));
  }
}

// The table fills these fields by position, the base's name first in its own braces, so a field
// added or moved here shifts the values of the rows below.
struct WindowsCase : NamedCase {
  std::function<void(const TempDir&)> prepare;  // after the transfer is written in t
  // The command line after the program, none for the dialogue; "{dir}" is
  // the test's folder with its drive, in backslashes, "{drive}" its drive.
  std::vector<std::string> arguments;
  std::string input;  // the dialogue's answers
  int exit_status;
  std::string err;    // the first line of standard error after "kalveron: "; "": none
  std::string image;  // where the true image is, "": no out.tga at all
};

// The table's runs are registered as Table/OnWindows, the plain TEST at the end as OnWindows; a
// test filter has to cover both names.
class OnWindows : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(OnWindows, NamesAndFilesAsWindowsHasThem) {
  const WindowsCase& c = GetParam();
  TempDir dir;
  // Written before `prepare` runs, since some cases rename the modules in t or link to one of
  // them.
  write_transfer(dir, "t");
  // A nullptr in the table makes an empty std::function, and calling that would throw.
  if (c.prepare)
    c.prepare(dir);
  std::vector<std::string> command = {KALVERON_EXE};
  // Taken by copy because the case is const. Each placeholder is replaced once per argument, at
  // its first occurrence.
  for (std::string argument : c.arguments) {
    const std::size_t at = argument.find("{dir}");
    // 5 is the length of "{dir}". With the test's folder at C:/x, "{dir}\t\7018ldef.ddf" becomes
    // C:\x\t\7018ldef.ddf.
    if (at != std::string::npos)
      argument.replace(at, 5, backslashed(dir.path()));
    const std::size_t drive = argument.find("{drive}");
    // The first two characters of the folder's path are taken as its drive, such as "C:", so the
    // path must start with a drive letter. "{drive}t" then becomes "C:t", which Windows looks up
    // from the current folder of C:, not from its root.
    if (drive != std::string::npos)
      argument.replace(drive, 7, dir.path().substr(0, 2));
    command.push_back(argument);
  }
  const RunResult run = run_process(dir.path(), command, c.input, 60000);
  EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
  // Without a newline find gives npos, and substr then returns the whole text.
  const std::string first_line = run.err.substr(0, run.err.find('\n'));
  // The program's prefix is added here, so the table holds only what follows it. A case with no
  // message needs an empty first line.
  EXPECT_EQ(first_line, c.err.empty() ? "" : "kalveron: " + c.err);
  if (c.image.empty()) {
    EXPECT_FALSE(dir.exists("out.tga"));
  } else {
    // The expected bytes are computed from the same modules instead of being stored. The whole
    // file is compared, so an older, different image left at that name would fail.
    EXPECT_EQ(dir.read(c.image),
              dialogue_image(sdts::ldef_module(kRows, kCols),
                             sdts::cel0_module(quad(), sdts::Layout::own_leaders)));
  }
}

// Follows the output's name exactly as the case typed it, backslashes and dots included.
const std::string kNotWritten =
    ": the output would replace one of the modules read; nothing was written";

INSTANTIATE_TEST_SUITE_P(
    Table, OnWindows,
    ::testing::Values(
        WindowsCase{{"names file with CR LF and backslashes"},
                    nullptr,
                    {},
                    "t\\7018ldef.ddf\r\nt\\7018cel0.ddf\r\nout.tga\r\n",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"names with a drive letter"},
                    nullptr,
                    {"{dir}\\t\\7018ldef.ddf", "{dir}\\t\\7018cel0.ddf", "{dir}\\out.tga"},
                    "",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"upper-case catalog named with backslashes"},
                    upper_case_modules,
                    {"t\\7018CATD.DDF", "out.tga"},
                    "",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"modules named in another case"},
                    nullptr,
                    {"T\\7018LDEF.DDF", "t\\7018Cel0.Ddf", "out.tga"},
                    "",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"a folder named by its drive alone"},
                    [](const TempDir& dir) { write_transfer(dir, "."); },
                    {"{drive}", "out.tga"},
                    "",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"a folder relative to its drive's current folder"},
                    nullptr,
                    {"{drive}t", "out.tga"},
                    "",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"a module named through a file"},
                    nullptr,
                    {"t/7018ldef.ddf/x.ddf", "t/7018cel0.ddf", "out.tga"},
                    "",
                    1,
                    "t/7018ldef.ddf/x.ddf: Not a directory",
                    ""},
        WindowsCase{{"the null device as the output"}, nullptr, {"t", "NUL"}, "", 0, "", ""},
        WindowsCase{{"a wildcard of two downloads"},
                    [](const TempDir& dir) {
                      // The pattern stands for both archives, so the second, B, falls in the place
                      // of the output name and must be refused.
                      dir.make_folder("wd");
                      dir.write("wd/A.TAR.GZ", archived_transfer(quad(), "7018"));
                      dir.write("wd/B.TAR.GZ", archived_transfer(quad(), "7019"));
                    },
                    {"wd\\*.TAR.GZ"},
                    "",
                    1,
                    "wd\\B.TAR.GZ: an archive, which the image would replace; nothing was written "
                    "(to convert several transfers, name a folder for their images: kalveron "
                    "--output-dir DIR TRANSFER...)",
                    ""},
        WindowsCase{{"two images of a batch that differ in case alone"},
                    [](const TempDir& dir) {
                      // The folders need different parents, as DEM and dem side by side would be
                      // one folder on Windows. Their images, o/DEM.tga and o/dem.tga, would
                      // likewise be one file.
                      write_transfer(dir, "A/DEM");
                      write_transfer(dir, "B/dem");
                    },
                    {"--output-dir", "o", "A/DEM", "B/dem"},
                    "",
                    1,
                    "B/dem: its image o/dem.tga is another transfer's of this command; it is "
                    "not converted",
                    ""},
        WindowsCase{{"modules named with wildcards"},
                    nullptr,
                    {"t\\*ldef.ddf", "t/7018cel?.DDF", "out.tga"},
                    "",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"a wildcard that matches nothing"},
                    nullptr,
                    {"t\\*.tgz", "out.tga"},
                    "",
                    1,
                    "t\\*.tgz: no file matches the pattern",
                    ""},
        WindowsCase{{"a directory as the ldef"},
                    nullptr,
                    {"t", "t\\7018cel0.ddf", "out.tga"},
                    "",
                    1,
                    "t: a directory, not a file",
                    ""},
        WindowsCase{{"an existing output replaced"},
                    [](const TempDir& dir) { dir.write("out.tga", tga_layout::image(30, 100)); },
                    {"t", "out.tga"},
                    "",
                    0,
                    "",
                    "out.tga"},
        WindowsCase{{"the output as the cel0 through another path"},
                    nullptr,
                    {"t\\7018ldef.ddf", "t\\7018cel0.ddf", "T\\..\\t\\7018CEL0.DDF"},
                    "",
                    1,
                    "T\\..\\t\\7018CEL0.DDF" + kNotWritten,
                    ""},
        WindowsCase{{"the output as the cel0 through a hard link"},
                    [](const TempDir& dir) {
                      // The link's name has nothing in common with the module's, so comparing
                      // paths, even ignoring case, could not tell that they are the same file.
                      fs::create_hard_link(dir.file("t/7018cel0.ddf"), dir.file("link.ddf"));
                    },
                    {"t\\7018ldef.ddf", "t\\7018cel0.ddf", "link.ddf"},
                    "",
                    1,
                    "link.ddf" + kNotWritten,
                    ""},
        WindowsCase{{"a transfer in a folder named beyond ASCII"},
                    [](const TempDir& dir) {
                      // The bytes are escaped so that the source file's encoding does not matter.
                      // A hex escape takes in every hex digit after it, so the letter following
                      // one must not be 0-9 or a-f.
                      write_transfer(dir, "Z\xC3\xBCrich/\xE6\x97\xA5\xE6\x9C\xAC");
                    },
                    {"Z\xC3\xBCrich\\\xE6\x97\xA5\xE6\x9C\xAC",
                     "Z\xC3\xBCrich\\\xE6\x97\xA5\xE6\x9C\xAC\\out.tga"},
                    "",
                    0,
                    "",
                    "Z\xC3\xBCrich/\xE6\x97\xA5\xE6\x9C\xAC/out.tga"},
        WindowsCase{{"dialogue answers beyond ASCII"},
                    [](const TempDir& dir) { write_transfer(dir, "d\xC3\xA9j\xC3\xA0"); },
                    {},
                    "d\xC3\xA9j\xC3\xA0\\7018ldef.ddf\nd\xC3\xA9j\xC3\xA0\\7018cel0.ddf\n"
                    "d\xC3\xA9j\xC3\xA0\\out.tga\n",
                    0,
                    "",
                    "d\xC3\xA9j\xC3\xA0/out.tga"}),
    CaseName());

// A catalog named with backslashes finds the spatial reference beside it:
// a 10 m quad's scene has 10 m cells.
TEST(OnWindows, ACatalogNamedWithBackslashesGivesTheSceneItsCellSize) {
  TempDir dir;
  write_transfer(dir, "t");
  // Has to follow write_transfer, which creates the lower-case names it renames.
  upper_case_modules(dir);
  const RunResult run = run_process(
      dir.path(), {KALVERON_EXE, "--scene", "out.pov", "t\\7018CATD.DDF", "out.tga"}, "", 60000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // The 10 comes from the cell size write_transfer passes for the transfer, not from the terrain
  // of quad().
  EXPECT_NE(dir.read("out.pov").find("#declare TerrainCellX = 10;"), std::string::npos)
      << dir.read("out.pov");
}

}  // namespace
