// The outputs of the argument forms: which existing files each may replace
// (only an image, a scene, a mask, a world file or a .prj of its own kind)
// and which it refuses before anything is written (archives, modules,
// folders, files of another kind), that no output reaches another through a
// link, and that a run's outputs take their names as one set: a run that
// fails or is ended leaves the earlier set whole and no temporary file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <thread>

#include "extensions/conversion.h"
#include "failing_allocations.h"
#include "hgt_writer.h"
#include "platform/files.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const sdts::Grid kGrid = sdts::quad_terrain(20, 30, 7, true);
const sdts::Grid kOtherGrid = sdts::quad_terrain(22, 28, 8, false);

// Where a grid's transfer lies: each grid elsewhere, in a UTM zone of its
// own, so that the world file and the .prj of one are not the other's.
sdts::Place place_of(const sdts::Grid& grid) {
  sdts::Place place;
  place.easting = 400000 + 30 * grid.cols;
  place.zone = grid.rows;
  return place;
}

// The transfer 7018 of `grid` in the folder `folder` of the test's.
void write_transfer(const TempDir& dir, const std::string& folder, const sdts::Grid& grid) {
  dir.make_folder(folder);
  ASSERT_TRUE(sdts::write_placed_transfer(dir.file(folder + "/7018"), grid.rows, grid.cols,
                                          sdts::cel0_module(grid, sdts::Layout::own_leaders), 30,
                                          "METERS", place_of(grid)));
}

RunResult run(const TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {KALVERON_EXE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_process(dir.path(), command, "", 30000);
}

// --- What an output may replace ---------------------------------------------

// A file that stands where an output's name is, and what the refusal calls it.
struct Existing : NamedCase {
  std::function<void(const TempDir&, const std::string&)> make;
  std::string what;  // "" when the output may replace it
};

const Existing kExisting[] = {
    {{"an archive of a transfer"},
     [](const TempDir& dir, const std::string& path) {
       dir.write(path, archived_transfer(kOtherGrid, "7019"));
     },
     "an archive"},
    {{"a module of a transfer"},
     [](const TempDir& dir, const std::string& path) {
       dir.write(path, sdts::ldef_module(20, 30));
     },
     "an ISO 8211 module"},
    {{"a folder"},
     [](const TempDir& dir, const std::string& path) { dir.make_folder(path); },
     "a folder"},
    {{"a text of the user's"},
     [](const TempDir& dir, const std::string& path) {
       dir.write(path, "notes of the walk, not to be lost\n");
     },
     ""},  // refused as a file of another kind: the form's own words below
    {{"a TGA whose size disagrees with its header"},
     [](const TempDir& dir, const std::string& path) {
       dir.write(path, tga_layout::image(20, 30).substr(0, 1000));
     },
     ""},
    {{"a text whose first line opens as our scenes do"},
     [](const TempDir& dir, const std::string& path) {
       dir.write(path, "// The quad of a walk, as notes\n#declare TerrainSurface = \"x.tga\";\n");
     },
     ""},
    {{"a TGA followed by bytes that are no footer"},
     [](const TempDir& dir, const std::string& path) {
       dir.write(path, tga_layout::image(20, 30) + std::string(40, 'x'));
     },
     ""},
};

// An output of a form: the words of the command line, with X where the
// output's name goes, and what the refusal says of a file of another kind.
struct OutputForm : NamedCase {
  std::vector<std::string> arguments;
  std::string output;      // the output X stands for
  std::string writer;      // "the image", "the scene", ...
  std::string other_kind;  // how a file of another kind is named
  std::string created;     // another output that must not be there after a refusal
  std::string hint;        // what ends a refusal of a folder, an archive or a module
};

const char kSeveralTransfers[] =
    " (to convert several transfers, name a folder for their images: kalveron --output-dir DIR "
    "TRANSFER...)";

const OutputForm kForms[] = {
    {{"the image of a transfer"},
     {"t", "X"},
     "X",
     "the image",
     "not a TGA image",
     "",
     kSeveralTransfers},
    {{"the image of three names"},
     {"t/7018ldef.ddf", "t/7018cel0.ddf", "X"},
     "X",
     "the image",
     "not a TGA image",
     "",
     kSeveralTransfers},
    {{"the image with a range"},
     {"--range", "0:3000", "t", "X"},
     "X",
     "the image",
     "not a TGA image",
     "",
     kSeveralTransfers},
    {{"the mosaic"},
     {"--mosaic", "X", "t"},
     "X",
     "the image",
     "not a TGA image",
     "",
     " (--mosaic takes the name of the image first: kalveron --mosaic OUT.tga TRANSFER...)"},
    {{"the scene"},
     {"--scene", "X", "t", "out.tga"},
     "X",
     "the scene",
     "not a scene this program wrote",
     "out.tga",
     kSeveralTransfers},
    {{"the surface of a scene"},
     {"--scene", "sc.pov", "t", "out.tga"},
     "sc-surface.tga",
     "the scene's surface",
     "not a TGA image",
     "out.tga",
     kSeveralTransfers},
    {{"the mask of a scene"},
     {"--scene", "sc.pov", "t", "out.tga"},
     "sc-mask.pgm",
     "the scene's mask",
     "not a PGM image",
     "sc.pov",
     kSeveralTransfers},
    {{"the image of a batch"},
     {"--output-dir", "L", "--scene", "t"},
     "L/t.tga",
     "the image",
     "not a TGA image",
     "L/t.pov",
     ""},
    {{"the world file"},
     {"--world-file", "t", "out.tga"},
     "out.tgw",
     "the world file",
     "not a world file",
     "out.tga",
     kSeveralTransfers},
    {{"the prj"},
     {"--world-file", "t", "out.tga"},
     "out.prj",
     "the .prj",
     "not a coordinate system in WKT",
     "out.tgw",
     kSeveralTransfers},
    {{"the world file of a mosaic"},
     {"--world-file", "--mosaic", "out.png", "t"},
     "out.pgw",
     "the world file",
     "not a world file",
     "out.png",
     " (--mosaic takes the name of the image first: kalveron --mosaic OUT.tga TRANSFER...)"},
    {{"the world file of a batch"},
     {"--output-dir", "L", "--world-file", "t"},
     "L/t.tgw",
     "the world file",
     "not a world file",
     "L/t.tga",
     ""},
};

struct RefusalCase {
  Existing existing;
  OutputForm form;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.existing.name << " as " << c.form.name;
}

std::vector<RefusalCase> refusal_cases() {
  std::vector<RefusalCase> cases;
  for (const Existing& existing : kExisting)
    for (const OutputForm& form : kForms)
      cases.push_back({existing, form});
  return cases;
}

class RefusedOutput : public ::testing::TestWithParam<RefusalCase> {};

// The file is named, nothing is read or written, the file stays as it was.
TEST_P(RefusedOutput, IsNamedAndKeptAndNothingIsWritten) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  write_transfer(dir, "t", kGrid);
  dir.make_folder("L");
  c.existing.make(dir, c.form.output);
  const bool folder = std::filesystem::is_directory(dir.file(c.form.output));
  const std::string before = folder ? "" : dir.read(c.form.output);
  std::vector<std::string> arguments = c.form.arguments;
  for (std::string& word : arguments)
    if (word == "X")
      word = c.form.output;

  const RunResult result = run(dir, arguments);
  EXPECT_EQ(result.exit_status, 1);
  const std::string what = c.existing.what.empty() ? c.form.other_kind : c.existing.what;
  const std::string line = "kalveron: " + c.form.output + ": " + what + ", which " + c.form.writer +
                           " would replace; nothing was written" +
                           (c.existing.what.empty() ? "" : c.form.hint) + "\n";
  EXPECT_NE(("\n" + result.err).find("\n" + line), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("nrows is:"), std::string::npos) << "the quad was read";
  EXPECT_EQ(std::filesystem::is_directory(dir.file(c.form.output)), folder);
  if (!folder) {
    EXPECT_EQ(dir.read(c.form.output), before);
  }
  if (!c.form.created.empty()) {
    EXPECT_FALSE(dir.exists(c.form.created));
  }
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedOutput, ::testing::ValuesIn(refusal_cases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& test) {
                           return identifier(test.param.existing.name) + "_As_" +
                                  identifier(test.param.form.name);
                         });

// Each form replaces the outputs of an earlier run of itself (of another
// quad): the earlier image and the earlier scene set.
class ReplacedOutput : public ::testing::TestWithParam<OutputForm> {};

TEST_P(ReplacedOutput, IsTheEarlierRunsOwn) {
  const OutputForm& c = GetParam();
  TempDir dir;
  write_transfer(dir, "t", kGrid);
  write_transfer(dir, "u", kOtherGrid);
  dir.make_folder("L");
  std::vector<std::string> earlier = c.arguments, now = c.arguments;
  for (std::string& word : earlier)
    if (word == "X")
      word = c.output;
  for (std::string& word : now)
    if (word == "X")
      word = c.output;
  // The earlier run converts u under the same names.
  for (std::string& word : earlier) {
    if (word == "t")
      word = "u";
    else if (word.rfind("t/", 0) == 0)
      word = "u/" + word.substr(2);
  }
  if (c.output.rfind("L/t.", 0) == 0) {  // a batch's, named after the transfer's folder
    write_transfer(dir, "u2/t", kOtherGrid);
    earlier = c.arguments;
    earlier.back() = "u2/t";
  }
  const RunResult first = run(dir, earlier);
  ASSERT_EQ(first.exit_status, 0) << first.err;
  const std::string earlier_output = dir.read(c.output);
  ASSERT_FALSE(earlier_output.empty());

  const RunResult second = run(dir, now);
  EXPECT_EQ(second.exit_status, 0) << second.err;
  EXPECT_NE(dir.read(c.output), earlier_output) << c.output << " was not replaced";
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ReplacedOutput, ::testing::ValuesIn(kForms), CaseName());

// An empty file holds nothing to lose: any output may take its place.
TEST(ReplacedOutput, AnEmptyFile) {
  TempDir dir;
  write_transfer(dir, "t", kGrid);
  dir.write("out.tga", "");
  const RunResult result = run(dir, {"t", "out.tga"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(dir.read("out.tga").size(), tga_layout::file_size(kGrid.rows, kGrid.cols));
}

// A TGA 2.0 image another tool wrote: its pixels, then an extension area
// and the footer that ends the file with its signature.
TEST(ReplacedOutput, ATgaWithItsFooter) {
  TempDir dir;
  write_transfer(dir, "t", kGrid);
  dir.write("out.tga", tga_layout::image(3, 4) + std::string(495, '\0') + std::string(8, '\0') +
                           std::string("TRUEVISION-XFILE.\0", 18));
  const RunResult result = run(dir, {"t", "out.tga"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(dir.read("out.tga").size(), tga_layout::file_size(kGrid.rows, kGrid.cols));
}

// A world file and a .prj another tool wrote, as GDAL writes them: numbers
// of ten decimals on lines ended by CR LF, a coordinate system in WKT over
// many lines.
TEST(ReplacedOutput, AWorldFileAndAPrjOfAnotherTool) {
  TempDir dir;
  write_transfer(dir, "t", kGrid);
  dir.write("out.tgw", "30.0000000000\r\n0.0000000000\r\n0.0000000000\r\n-30.0000000000\r\n"
                       "412335.0000000000\r\n4187445.0000000000\r\n");
  dir.write("out.prj", "PROJCRS[\"NAD27 / UTM zone 12N\",\n    BASEGEOGCRS[\"NAD27\",\n"
                       "        DATUM[\"North American Datum 1927\"]],\n"
                       "    ID[\"EPSG\",26712]]\n");
  const RunResult result = run(dir, {"--world-file", "t", "out.tga"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(dir.read("out.tgw").rfind("30\n0\n0\n-30\n", 0), 0u) << dir.read("out.tgw");
  EXPECT_EQ(dir.read("out.prj").rfind("PROJCS[", 0), 0u);
}

// --- Words that look like several transfers ---------------------------------

struct SeveralCase : NamedCase {
  std::vector<std::string> arguments;
  std::string err;  // standard error, whole
};

class SeveralTransfers : public ::testing::TestWithParam<SeveralCase> {};

// A wildcard of downloads named where one transfer and its image go: the
// archive named last is refused, the message points to --output-dir, and
// every archive is as it was.
TEST_P(SeveralTransfers, AreRefusedAndPointToTheBatch) {
  TempDir dir;
  dir.make_folder("dems");
  dir.write("dems/A.TAR.GZ", archived_transfer(kGrid, "7018"));
  dir.write("dems/B.TAR.GZ", archived_transfer(kOtherGrid, "7019"));
  dir.write("dems/C.TAR.GZ", archived_transfer(kOtherGrid, "7020"));
  write_transfer(dir, "t", kGrid);
  write_transfer(dir, "u", kOtherGrid);
  const std::string a = dir.read("dems/A.TAR.GZ"), b = dir.read("dems/B.TAR.GZ");
  const RunResult result = run(dir, GetParam().arguments);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, GetParam().err);
  EXPECT_EQ(dir.read("dems/A.TAR.GZ"), a);
  EXPECT_EQ(dir.read("dems/B.TAR.GZ"), b);
  EXPECT_TRUE(hidden_files(dir.file("dems")).empty());
}

const std::string kBatchWay = "; nothing was written (to convert several transfers, name a "
                              "folder for their images: kalveron --output-dir DIR TRANSFER...)\n";

INSTANTIATE_TEST_SUITE_P(
    Table, SeveralTransfers,
    ::testing::Values(
        SeveralCase{{"two archives"},
                    {"dems/A.TAR.GZ", "dems/B.TAR.GZ"},
                    "kalveron: dems/B.TAR.GZ: an archive, which the image would replace" +
                        kBatchWay},
        SeveralCase{{"three archives"},
                    {"dems/A.TAR.GZ", "dems/B.TAR.GZ", "dems/C.TAR.GZ"},
                    "kalveron: dems/C.TAR.GZ: an archive, which the image would replace" +
                        kBatchWay},
        SeveralCase{{"two folders"},
                    {"t", "u"},
                    "kalveron: u: a folder, which the image would replace" + kBatchWay},
        SeveralCase{{"a folder and a catalog"},
                    {"t", "u/7018catd.ddf"},
                    "kalveron: u/7018catd.ddf: an ISO 8211 module, which the image would "
                    "replace" +
                        kBatchWay},
        SeveralCase{{"a mosaic of archives"},
                    {"--mosaic", "dems/A.TAR.GZ", "dems/B.TAR.GZ"},
                    "kalveron: dems/A.TAR.GZ: an archive, which the image would replace; "
                    "nothing was written (--mosaic takes the name of the image first: kalveron "
                    "--mosaic OUT.tga TRANSFER...)\n"}),
    CaseName());

// --- Outputs that would be one file -----------------------------------------

#ifndef _WIN32
// A link among the outputs that leads to another output of the run, dangling
// or not, is refused before anything is written.
struct LinkCase : NamedCase {
  std::string link, target;
  bool target_exists;
};

class LinkedOutputs : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedOutputs, AreRefusedBeforeAnythingIsWritten) {
  const LinkCase& c = GetParam();
  TempDir dir;
  write_transfer(dir, "t", kGrid);
  if (c.target_exists)
    dir.write(c.target, tga_layout::image(2, 3));
  std::filesystem::create_symlink(c.target, dir.file(c.link));
  const RunResult result = run(dir, {"--scene", "sc.pov", "t", "img.tga"});
  EXPECT_EQ(result.exit_status, 1);
  // An existing file is one file with the link; a dangling link leads to
  // the name another output is written to.
  const bool one_file =
      result.err.find(" would be one file; nothing was written\n") != std::string::npos;
  const bool through_link =
      result.err.find(", through a link; nothing was written\n") != std::string::npos;
  EXPECT_TRUE(c.target_exists ? one_file : through_link) << result.err;
  EXPECT_EQ(result.out.find("nrows is:"), std::string::npos);
  EXPECT_EQ(dir.exists(c.target) ? dir.read(c.target) : "",
            c.target_exists ? tga_layout::image(2, 3) : "");
  for (const char* output : {"sc.pov", "sc-mask.pgm"})
    EXPECT_FALSE(dir.exists(output) && std::string(output) != c.link) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkedOutputs,
    ::testing::Values(LinkCase{{"dangling surface to image"}, "sc-surface.tga", "img.tga", false},
                      LinkCase{{"surface to earlier image"}, "sc-surface.tga", "img.tga", true},
                      LinkCase{{"dangling image to surface"}, "img.tga", "sc-surface.tga", false}),
    CaseName());

// In a batch, an image whose name links to another transfer's image (or to
// a chain of links that ends there) is not converted: the image written
// first stays, the one the link leads to, and the run fails.
TEST(LinkedOutputs, OfABatchKeepTheImageWrittenFirst) {
  for (const bool chain : {false, true}) {
    SCOPED_TRACE(chain ? "a chain of links" : "one link");
    TempDir dir;
    write_transfer(dir, "a", kGrid);
    write_transfer(dir, "b", kOtherGrid);
    ASSERT_EQ(run(dir, {"a", "a-alone.tga"}).exit_status, 0);
    dir.make_folder("od");
    std::filesystem::create_symlink(chain ? "c.tga" : "b.tga", dir.file("od/a.tga"));
    if (chain)
      std::filesystem::create_symlink("b.tga", dir.file("od/c.tga"));
    const RunResult result = run(dir, {"--output-dir", "od", "a", "b"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("kalveron: b: od/b.tga is where an output of a was written, "
                              "through a link; it is not converted\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(dir.read("od/b.tga"), dir.read("a-alone.tga"));
    EXPECT_NE(result.out.find("1 image written, 1 transfer failed\n"), std::string::npos)
        << result.out;
  }
}

// A transfer that fails writes nothing, and takes no file from those after
// it: a link that leads to its image's name does not stop another.
TEST(LinkedOutputs, OfAFailedTransferInABatchStopNoOther) {
  TempDir dir;
  write_transfer(dir, "b", kOtherGrid);
  dir.make_folder("od");
  std::filesystem::create_symlink("missing.tga", dir.file("od/b.tga"));
  const RunResult result = run(dir, {"--output-dir", "od", "missing", "b"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.out.find("1 image written, 1 transfer failed\n"), std::string::npos)
      << result.out << result.err;
  EXPECT_FALSE(dir.read("od/missing.tga").empty());
}
#endif

// --- One run's outputs as one set ---------------------------------------------

// Memory that runs out at any one allocation of a run, the conversion made
// inside the test: the run stops and leaves the earlier set whole and no
// temporary file, or, where it could do without, writes the true set.
struct MemoryCase : NamedCase {
  bool ten_metre;
  bool scene;
  const char* range = nullptr;  // through the mosaic's path, mapped from this range; null: none
  bool world = false;
};

class MemoryRunsOut : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryRunsOut, AtEachAllocationLeavesTheEarlierSetOrTheTrueOne) {
  const MemoryCase& c = GetParam();
  TempDir dir;
  for (const char* folder : {"t", "u"}) {
    dir.make_folder(folder);
    const unsigned seed = folder[0] == 't' ? 5 : 6;
    const std::string prefix = dir.file(std::string(folder) + "/7018");
    const std::string cel0 =
        c.ten_metre
            ? sdts::cel0_module(sdts::quad_terrain_10m(24, 20, seed, false),
                                sdts::Layout::own_leaders)
            : sdts::cel0_module(sdts::quad_terrain(24, 20, seed, true), sdts::Layout::own_leaders);
    sdts::Place place;
    place.easting = 400000 + seed * 30;
    ASSERT_TRUE(
        sdts::write_placed_transfer(prefix, 24, 20, cel0, c.ten_metre ? 10 : 30, "METERS", place));
  }
  std::vector<std::string> names = {"out.tga"};
  if (c.world)
    names.insert(names.end(), {"out.tgw", "out.prj"});
  if (c.scene)
    names.insert(names.end(), {"sc.pov", "sc-surface.tga", "sc-mask.pgm"});
  const auto set = [&] {
    std::vector<std::string> bytes;
    for (const std::string& name : names)
      bytes.push_back(dir.read(name));
    return bytes;
  };
  std::FILE* reports = std::tmpfile();
  ASSERT_NE(reports, nullptr);
  diagnostics::use_stream(reports);
  ConsoleCapture console;
  elevation_range::Range range;
  std::string why;
  ASSERT_TRUE(!c.range || elevation_range::parse(c.range, range, why)) << why;
  const auto convert = [&](const char* folder) {
    diagnostics::begin_run();
    const std::string scene = c.scene ? dir.file("sc.pov") : "";
    conversion::Request asked;
    asked.transfers = {dir.file(folder)};
    asked.image = dir.file("out.tga");
    asked.scene = scene;
    asked.world = c.world;
    if (c.range)
      asked.range = range;
    conversion::run(asked);
  };
  convert("t");
  ASSERT_EQ(diagnostics::exit_status(), 0);
  const std::vector<std::string> true_set = set();
  convert("u");
  ASSERT_EQ(diagnostics::exit_status(), 0);

  long allocations = 0;
  for (long k = 1;; ++k) {
    const std::vector<std::string> earlier = set();
    failing_allocations::fail_at(k);
    bool stopped = false;
    try {
      convert("t");
    } catch (const std::bad_alloc&) {
      stopped = true;
    }
    const bool failed = failing_allocations::failed();
    allocations = failing_allocations::counted();
    failing_allocations::fail_at(0);
    stopped = stopped || diagnostics::run_stopped();  // a warning leaves the set written
    const std::vector<std::string> left = set();
    const char* const state = left == earlier    ? "the earlier set"
                              : left == true_set ? "the true set"
                                                 : "neither set";
    EXPECT_STREQ(state, stopped ? "the earlier set" : "the true set")
        << "allocation " << k << " of " << allocations << " failed";
    const std::vector<std::string> hidden = hidden_files(dir.path());
    EXPECT_TRUE(hidden.empty()) << "allocation " << k
                                << " failed; left: " << (hidden.empty() ? "" : hidden[0]);
    if (!failed || HasFailure())
      break;
    if (!stopped)
      convert("u");
  }
  EXPECT_GT(allocations, 10);
  diagnostics::use_stream(nullptr);
  std::fclose(reports);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryRunsOut,
    ::testing::Values(MemoryCase{{"image of a 30 m quad"}, false, false, nullptr},
                      MemoryCase{{"scene of a 30 m quad"}, false, true, nullptr},
                      MemoryCase{{"image of a 10 m quad"}, true, false, nullptr},
                      MemoryCase{{"scene of a 10 m quad"}, true, true, nullptr},
                      MemoryCase{{"scene of a 30 m quad in a range"}, false, true, "0:3000"},
                      MemoryCase{{"image of a 10 m quad in a range"}, true, false, "0:3000"},
                      MemoryCase{{"world file of a 30 m quad"}, false, false, nullptr, true}),
    CaseName());

// A set whose renames fail part way (the third name became a folder with a
// file in it after its output was written): every name holds what it held
// before, the files that were replaced and the names that were new, and no
// temporary file is left.
TEST(FailedCommit, LeavesEveryNameAsItWas) {
  TempDir dir;
  dir.write("replaced.tga", "earlier image");
  std::string failed;
  {
    files::OutputSet set;
    const std::string names[] = {dir.file("replaced.tga"), dir.file("new.pgm"),
                                 dir.file("blocked.pov")};
    for (const std::string& name : names) {
      files::OutputFile file;
      ASSERT_TRUE(file.open(name.c_str())) << name;
      file.write(reinterpret_cast<const unsigned char*>("new bytes"), 9);
      ASSERT_TRUE(file.close()) << name;
    }
    ASSERT_EQ(set.held(), 3u);
    ASSERT_TRUE(dir.make_folder("blocked.pov"));
    dir.write("blocked.pov/inside", "a file in the way");
    EXPECT_FALSE(set.commit(failed));
    EXPECT_EQ(set.held(), 0u);
  }
  EXPECT_EQ(failed, dir.file("blocked.pov"));
  EXPECT_EQ(dir.read("replaced.tga"), "earlier image");
  EXPECT_FALSE(dir.exists("new.pgm"));
  EXPECT_EQ(dir.read("blocked.pov/inside"), "a file in the way");
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

#ifndef _WIN32
// The four files of a scene run, and their bytes.
const char* const kSceneSet[] = {"out.tga", "sc.pov", "sc-surface.tga", "sc-mask.pgm"};

std::vector<std::string> set_in(const TempDir& dir) {
  std::vector<std::string> set;
  for (const char* name : kSceneSet)
    set.push_back(dir.read(name));
  return set;
}

// A folder with the transfers t (the new run's) and u, and the set a scene
// run of u left there; gives the set a run of t writes there.
std::vector<std::string> earlier_set(const TempDir& dir, const sdts::Grid& grid,
                                     const sdts::Grid& other) {
  write_transfer(dir, "t", grid);
  write_transfer(dir, "u", other);
  std::vector<std::string> sets[2];
  for (const char* transfer : {"t", "u"}) {
    const RunResult made = run(dir, {"--scene", "sc.pov", transfer, "out.tga"});
    EXPECT_EQ(made.exit_status, 0) << made.err;
    sets[transfer[0] == 'u'] = set_in(dir);
  }
  return sets[0];
}

// A file grown past the process's limit on a file's size fails its write,
// as on a full disk: at each of those limits one output of the set is cut
// short, and the run leaves the earlier set whole. (ulimit sets the
// limit for the run alone.)
class ShortWrite : public ::testing::TestWithParam<long> {};

TEST_P(ShortWrite, LeavesTheEarlierSetWhole) {
  TempDir dir;
  earlier_set(dir, kGrid, kOtherGrid);
  const std::vector<std::string> before = set_in(dir);
  ASSERT_FALSE(before[0].empty());
  const RunResult result = run_process(dir.path(),
                                       {"/bin/sh", "-c",
                                        "ulimit -f " + std::to_string(GetParam()) + " && exec " +
                                            KALVERON_EXE + " --scene sc.pov t out.tga"},
                                       "", 30000);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("could not be written completely"), std::string::npos) << result.err;
  EXPECT_EQ(set_in(dir), before);
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

// ulimit -f counts blocks of 512 bytes: at 0 the TGA's header fails, at 1
// its pixels, at 4 the scene, the last written: the TGA and the surface
// are 1818 bytes, the mask 613, the scene over 2048.
INSTANTIATE_TEST_SUITE_P(Limits, ShortWrite, ::testing::Values(0, 1, 4));

// Standard output a file at the limit on a file's size from the first
// report on: the run is not ended by the limit's signal, and reports why it
// fails on standard error.
TEST(ShortWrite, OfTheReportsEndsNoRun) {
  TempDir dir;
  earlier_set(dir, kGrid, kOtherGrid);
  const std::vector<std::string> before = set_in(dir);
  const RunResult result =
      run_process(dir.path(),
                  {"/bin/sh", "-c",
                   std::string("ulimit -f 0 && exec ") + KALVERON_EXE + " t out.tga > reports.txt"},
                  "", 30000);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_NE(result.err.find("out.tga: the file could not be written completely"), std::string::npos)
      << result.err;
  EXPECT_EQ(set_in(dir), before);
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

// An ending signal while the set is written, at the moment each output is
// seen being written, leaves the earlier set whole (or, past the renames at
// its end, the new one) and no temporary file.
struct KillCase {
  int signal_number;
  std::size_t writing;  // how many outputs have been seen being written
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << "signal " << c.signal_number << " while writing output " << c.writing;
}

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LeavesTheEarlierSetOrTheNewOne) {
  const KillCase& c = GetParam();
  TempDir dir;
  // Large enough to be seen at each output.
  const sdts::Grid grid = sdts::quad_terrain(1200, 900, 3, true);
  const sdts::Grid other = sdts::quad_terrain(1200, 900, 4, false);
  const std::vector<std::string> after = earlier_set(dir, grid, other);
  const std::vector<std::string> before = set_in(dir);
  bool caught = false;  // a run killed while writing, which left the earlier set
  // On a loaded machine a run may end before it is seen, or be killed only
  // once its set is in place: it is tried again.
  for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
    const pid_t child =
        start_process(dir.path(), {KALVERON_EXE, "--scene", "sc.pov", "t", "out.tga"});
    std::set<std::string> seen;
    for (int k = 0; k < 200000 && seen.size() < c.writing; ++k)
      for (const std::string& name : hidden_files(dir.path()))
        seen.insert(name);
    const bool writing = seen.size() >= c.writing;
    ::kill(child, c.signal_number);
    wait_for_exit(child);
    // Seen late, the run may have put its set in place before the signal.
    const std::vector<std::string> left = set_in(dir);
    EXPECT_TRUE(left == before || left == after) << "a set of two runs' files";
    EXPECT_TRUE(hidden_files(dir.path()).empty());
    caught = writing && left == before;
    if (left == after)
      earlier_set(dir, grid, other);
  }
  ASSERT_TRUE(caught) << "the run was never killed while writing output " << c.writing;
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledRun,
                         ::testing::Values(KillCase{SIGTERM, 1}, KillCase{SIGTERM, 2},
                                           KillCase{SIGTERM, 3}, KillCase{SIGINT, 2},
                                           KillCase{SIGINT, 3}),
                         [](const ::testing::TestParamInfo<KillCase>& test) {
                           return std::string(test.param.signal_number == SIGTERM ? "Term"
                                                                                  : "Interrupt") +
                                  "WhileWritingOutput" + std::to_string(test.param.writing);
                         });
#endif

// A quad or a tile without a valid cell: its image is all void, and says so
// (exit status 1); its scene, which would draw nothing, is refused and
// nothing is written.
TEST(NoValidCell, TheImageIsAllVoidAndSaidSoTheSceneIsRefused) {
  TempDir dir;
  dir.write("N10E010.hgt", hgt::tile(sdts::Grid(1201, 1201, hgt::kVoid)));
  dir.make_folder("q");
  ASSERT_TRUE(sdts::write_transfer(
      dir.file("q/7018"), 30, 20,
      sdts::cel0_module(sdts::Grid(30, 20, sdts::kVoid), sdts::Layout::own_leaders), 30, "METERS"));
  for (const char* input : {"N10E010.hgt", "q"}) {
    const RunResult image = run_process(dir.path(), {KALVERON_EXE, input, "v.png"}, "", 30000);
    EXPECT_EQ(image.exit_status, 1) << input;
    EXPECT_EQ(image.err, std::string("kalveron: ") + input +
                             ": no cell holds a valid elevation; the image is all void\n");
    EXPECT_TRUE(dir.exists("v.png")) << input;
    const RunResult scene =
        run_process(dir.path(), {KALVERON_EXE, "--scene", "v.pov", input, "w.png"}, "", 30000);
    EXPECT_EQ(scene.exit_status, 1) << input;
    EXPECT_EQ(scene.err, "kalveron: v.pov: no cell holds a valid elevation, and a scene of none "
                         "draws nothing; nothing was written\n");
    for (const char* file : {"w.png", "v.pov", "v-surface.tga", "v-mask.pgm"})
      EXPECT_FALSE(dir.exists(file)) << input << " " << file;
    EXPECT_TRUE(hidden_files(dir.path()).empty()) << input;
    std::remove(dir.file("v.png").c_str());
  }
}

}  // namespace
