// Hostile transfers and names through the argument forms: each a transfer
// with one thing changed, what the program says of it, its exit status, and
// the image it leaves (the true one, one it warned of, or none). Then the
// outputs under a signal and under runs that write one name at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

constexpr int kRows = 20, kCols = 30;

sdts::Grid true_grid() {
  return sdts::quad_terrain(kRows, kCols, 15, false);
}

// The records of a module, each whole, after its descriptive record: every
// record has a leader whose first five characters are its length.
std::vector<std::string> records_of(const std::string& module) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 5 <= module.size();) {
    const std::size_t length = std::stoul(module.substr(at, 5));
    records.push_back(module.substr(at, length));
    at += length;
  }
  return records;
}

std::string joined(const std::vector<std::string>& records) {
  std::string module;
  for (const std::string& record : records)
    module += record;
  return module;
}

// `text` with the first `from` after `after` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to,
                     std::size_t after = 0) {
  const std::size_t at = text.find(from, after);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A record's CELL field gives row `row` as its ROWI (six characters).
std::string with_row_number(std::string record, int row, const std::string& rowi) {
  const std::string cell =
      "CEL0\x1F" + std::string(6 - std::to_string(row).size(), ' ') + std::to_string(row) + "\x1F";
  return replaced(record, cell + cell.substr(5, 6), cell + rowi);
}

// A folder t of the test's holding the transfer 7018 of `grid`: the modules
// and a catalog, a spatial reference and a data dictionary.
void write_transfer(const TempDir& dir, const sdts::Grid& grid,
                    sdts::Layout layout = sdts::Layout::own_leaders) {
  dir.make_folder("t");
  ASSERT_TRUE(sdts::write_transfer(dir.file("t/7018"), grid.rows, grid.cols,
                                   sdts::cel0_module(grid, layout), 30, "METERS"));
}

// The image the dialogue writes for a sound pair of `grid`.
std::string image_of(const sdts::Grid& grid) {
  return dialogue_image(sdts::ldef_module(grid.rows, grid.cols),
                        sdts::cel0_module(grid, sdts::Layout::own_leaders));
}

enum class Image {
  true_one,  // the image of the true grid
  warned,    // an image, of which a warning told
  none,      // no image at all
};

struct FaultCase : NamedCase {
  std::function<void(const TempDir&)> change;  // makes the transfer in t, or changes it
  std::vector<std::string> arguments;
  int exit_status;
  std::string err;  // the first line of standard error, "kalveron: " left off; "": none
  Image image;      // the image out.tga
};

class HostileTransfer : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HostileTransfer, IsReportedAndNeverAWrongImageCalledASuccess) {
  const FaultCase& c = GetParam();
  TempDir dir;
  write_transfer(dir, true_grid());
  c.change(dir);
  std::vector<std::string> command = {KALVERON_EXE};
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  const RunResult run = run_process(dir.path(), command, "", 30000);
  EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
  const std::string first_line = run.err.substr(0, run.err.find('\n'));
  EXPECT_EQ(first_line, c.err.empty() ? "" : "kalveron: " + c.err);
  switch (c.image) {
  case Image::true_one:
    EXPECT_EQ(dir.read("out.tga"), image_of(true_grid()));
    break;
  case Image::warned:
    EXPECT_TRUE(dir.exists("out.tga"));
    break;
  case Image::none:
    EXPECT_FALSE(dir.exists("out.tga"));
    break;
  }
}

void nothing(const TempDir&) {}

// The records of the transfer's cel0 module, changed by `edit`.
std::function<void(const TempDir&)>
records_changed(std::function<void(std::vector<std::string>&)> edit) {
  return [edit](const TempDir& dir) {
    std::vector<std::string> records = records_of(dir.read("t/7018cel0.ddf"));
    edit(records);
    dir.write("t/7018cel0.ddf", joined(records));
  };
}

std::function<void(const TempDir&)> module_replaced(const std::string& module,
                                                    const std::string& bytes) {
  return [module, bytes](const TempDir& dir) { dir.write("t/" + module, bytes); };
}

const std::string kCel0 = "t/7018cel0.ddf";

// Each hostile change, how it is run, and what it must give.
const FaultCase kFaultCases[] = {
    FaultCase{{"sound transfer"}, nothing, {"t", "out.tga"}, 0, "", Image::true_one},
    // 1. Nothing but a regular file is read as a module.
    FaultCase{{"catalog names a link to a device"},
              [](const TempDir& dir) {
                ::remove(dir.file(kCel0).c_str());
                std::filesystem::create_symlink("/dev/zero", dir.file(kCel0));
              },
              {"t", "out.tga"},
              1,
              kCel0 + ": a device, not a file",
              Image::none},
    FaultCase{{"a device named as the ldef"},
              nothing,
              {"/dev/zero", kCel0, "out.tga"},
              1,
              "/dev/zero: a device, not a file",
              Image::none},
    // 2. A record shorter than the grid's rows.
    FaultCase{{"more columns than the records hold"},
              module_replaced("7018ldef.ddf", sdts::ldef_module(kRows, 39)),
              {"t", "out.tga"},
              1,
              kCel0 + ": records of as few as 30 values for a "
                      "grid of 39 columns; the cells "
                      "beyond them are void",
              Image::warned},
    // 3. Values read at a width that does not fit them.
    FaultCase{{"16-bit values said to be 32-bit"},
              [](const TempDir& dir) {
                dir.write(kCel0, replaced(dir.read(kCel0), "(B(16))", "(B(32))"));
              },
              {"t", "out.tga"},
              1,
              kCel0 + ": record 1 of 20 has a CVLS field "
                      "whose length is not whole values "
                      "and a terminator; it and the rows "
                      "after it are void",
              Image::warned},
    // 4. Records placed by their row numbers.
    FaultCase{{"records in another order"},
              records_changed([](std::vector<std::string>& records) {
                std::reverse(records.begin() + 1, records.end());
              }),
              {"t", "out.tga"},
              0,
              "",
              Image::true_one},
    FaultCase{{"a row number repeated"},
              records_changed([](std::vector<std::string>& records) {
                records[3] = with_row_number(records[3], 3, "     2");
              }),
              {"t", "out.tga"},
              1,
              kCel0 + ": record 3 of 20 gives row 2, which an "
                      "earlier record gave; it is "
                      "left out",
              Image::warned},
    FaultCase{{"a row number outside the grid"},
              records_changed([](std::vector<std::string>& records) {
                records[5] = with_row_number(records[5], 5, "    21");
              }),
              {"t", "out.tga"},
              1,
              kCel0 + ": record 5 of 20 gives row 21, outside "
                      "the grid's 20 rows; it is left "
                      "out",
              Image::warned},
    FaultCase{{"a row number that cannot be read"},
              records_changed([](std::vector<std::string>& records) {
                records[2] = with_row_number(records[2], 2, "    2x");
              }),
              {"t", "out.tga"},
              1,
              kCel0 + ": record 2 of 20 has no row number "
                      "(ROWI) that can be read; it is left "
                      "out",
              Image::warned},
    // 5. A directory of other fields than the module
    // describes.
    FaultCase{{"a second CVLS entry for the CELL field"},
              [](const TempDir& dir) {
                // A 10 m module: its records are read
                // through their directories.
                std::vector<std::string> records = records_of(sdts::cel0_module(
                    sdts::quad_terrain_10m(kRows, kCols, 15, false), sdts::Layout::own_leaders));
                records[2] = replaced(records[2], "CELL", "CVLS", 24);
                dir.write(kCel0, joined(records));
              },
              {"t", "out.tga"},
              1,
              kCel0 + ": record 2 of 20 has a directory "
                      "of other fields than the module's "
                      "descriptive record describes; it "
                      "and the rows after it are void",
              Image::warned},
    // 7. A grid far larger than its cel0 can hold.
    FaultCase{{"an ldef of 32767 x 32767 beside 20 records"},
              module_replaced("7018ldef.ddf", sdts::ldef_module(32767, 32767)),
              {"t", "out.tga"},
              1,
              kCel0 + ": a file of 3175 bytes cannot hold the "
                      "32767 rows of 32767 values "
                      "t/7018ldef.ddf gives",
              Image::none},
    // 8. No output over an input or over the other output.
    FaultCase{{"the image over the spatial reference"},
              nothing,
              {"t", "t/7018iref.ddf"},
              1,
              "t/7018iref.ddf: the output would replace "
              "t/7018iref.ddf, a module of the "
              "transfer; nothing was written",
              Image::none},
    FaultCase{{"the image over the catalog"},
              nothing,
              {"t", "./t/../t/7018catd.ddf"},
              1,
              "./t/../t/7018catd.ddf: the output would "
              "replace t/7018catd.ddf, a module of "
              "the transfer; nothing was written",
              Image::none},
    FaultCase{{"the scene over the cel0"},
              nothing,
              {"--scene", kCel0, "t", "out.tga"},
              1,
              kCel0 + ": the output would replace one of "
                      "the modules read; nothing was "
                      "written",
              Image::none},
    FaultCase{{"the scene over a link to the ldef"},
              [](const TempDir& dir) {
                std::filesystem::create_symlink("t/7018ldef.ddf", dir.file("link.pov"));
              },
              {"--scene", "link.pov", "t", "out.tga"},
              1,
              "link.pov: the output would replace one of "
              "the modules read; nothing was "
              "written",
              Image::none},
    FaultCase{{"the scene and the image one file"},
              nothing,
              {"--scene", "out.tga", "t", "out.tga"},
              1,
              "out.tga: the scene and the image would be "
              "one file; nothing was written",
              Image::none},
    // 10. Cell sizes a DEM can have.
    FaultCase{{"a hexadecimal cell size"},
              [](const TempDir& dir) {
                dir.write("t/7018iref.ddf", replaced(dir.read("t/7018iref.ddf"), "30.0", "0x10"));
              },
              {"--scene", "s.pov", "t", "out.tga"},
              1,
              "t/7018iref.ddf: a cell size of \"0x10\" by "
              "\"30.0\" metres is none a DEM can "
              "have (0.01 m to 100 km); the scene takes "
              "the usual size",
              Image::true_one},
    FaultCase{{"a cell size of a nanometre"},
              [](const TempDir& dir) {
                dir.write("t/7018iref.ddf", replaced(dir.read("t/7018iref.ddf"), "30.0", "1E-9"));
              },
              {"--scene", "s.pov", "t", "out.tga"},
              1,
              "t/7018iref.ddf: a cell size of \"1E-9\" by "
              "\"30.0\" metres is none a DEM can "
              "have (0.01 m to 100 km); the scene takes "
              "the usual size",
              Image::true_one},
    // 11. Names POV-Ray cannot read.
    FaultCase{{"a scene named beyond ASCII"},
              nothing,
              {"--scene", "Z\xC3\xBCrich.pov", "t", "out.tga"},
              1,
              "Z\xC3\xBCrich.pov: POV-Ray cannot read a scene "
              "whose name holds a character "
              "beyond printable ASCII; nothing was written",
              Image::none},
    // 12. Messages that point the right way.
    FaultCase{{"an ldef of 0 rows beside 20 records"},
              module_replaced("7018ldef.ddf", sdts::ldef_module(0, kCols)),
              {"t", "out.tga"},
              1,
              "t/7018ldef.ddf: a grid of 0 rows and " + std::to_string(kCols) +
                  " columns, which holds no cell; nothing was written",
              Image::none},
    FaultCase{{"a range of fractions for a 30 m quad"},
              nothing,
              {"--range", "0.5:1000.5", "t", "out.tga"},
              1,
              "t: --range 0.5:1000.5: the elevations of a 30 m quad are whole metres; give LOW "
              "and HIGH as whole numbers",
              Image::none},
    FaultCase{{"a range beyond a 30 m quad's 16 bits"},
              nothing,
              {"--range", "0:40000", "t", "out.tga"},
              1,
              "t: --range 0:40000: beyond -32767 to 32767, the elevations a 30 m quad's 16 bits "
              "hold",
              Image::none},
    FaultCase{{"bytes of no module as the ldef"},
              module_replaced("7018ldef.ddf", std::string(300, '\x9c') + "12345"),
              {"t", "out.tga"},
              1,
              "t/7018ldef.ddf: not an ISO 8211 module",
              Image::none},
    FaultCase{{"bytes of no module as the ldef, with a range"},
              module_replaced("7018ldef.ddf", std::string(300, '\x9c') + "12345"),
              {"--range", "0:3000", "t", "out.tga"},
              1,
              "t/7018ldef.ddf: not an ISO 8211 module",
              Image::none},
    FaultCase{{"a text file as the cel0"},
              module_replaced("notes.txt", "root:x:0:0:root:/root:/bin/bash\n"),
              {"t/7018ldef.ddf", "t/notes.txt", "out.tga"},
              1,
              "t/notes.txt: not an ISO 8211 module",
              Image::none},
    FaultCase{{"a text file as the ldef"},
              module_replaced("notes.txt", "root:x:0:0:root:/root:/bin/bash\n"),
              {"t/notes.txt", "t/7018cel0.ddf", "out.tga"},
              1,
              "t/notes.txt: not an ISO 8211 module",
              Image::none},
    FaultCase{{"records in another order under a damaged description"},
              records_changed([](std::vector<std::string>& records) {
                std::reverse(records.begin() + 1, records.end());
                records[0] = replaced(records[0], "ROWI", "ZOWI");
              }),
              {"t", "out.tga"},
              0,
              "",
              Image::true_one},
    FaultCase{{"a record repeated"},
              records_changed(
                  [](std::vector<std::string>& records) {
                    records.insert(records.begin() + 2, records[1]);
                  }),
              {"t", "out.tga"},
              1,
              kCel0 + ": record 2 of 20 gives row 1, which an earlier record gave; it is left out",
              Image::true_one},
    FaultCase{{"the image over a module beside the two named"},
              nothing,
              {"t/7018ldef.ddf", "t/7018cel0.ddf", "t/7018catd.ddf"},
              1,
              "t/7018catd.ddf: the output would replace t/7018catd.ddf, a module of the transfer; "
              "nothing was written",
              Image::none},
};

INSTANTIATE_TEST_SUITE_P(Table, HostileTransfer, ::testing::ValuesIn(kFaultCases), CaseName());

// The reports of a quad whose valid elevations are all below sea level, and
// of one whose range does not fit 16 bits: the true lowest and highest.
TEST(ElevationRange, IsTheQuadsTrueRangeWhole) {
  struct {
    std::int16_t lowest, highest;
    const char* reports;
  } const cases[] = {
      {-81, -38, "max_elevation is:  -38\nmin_elevation is:  -81\n\nelevrange is:  43\n"},
      {-999, 32767, "max_elevation is:  32767\nmin_elevation is:  -999\n\nelevrange is:  33766\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reports);
    TempDir dir;
    sdts::Grid grid(3, 4, c.lowest);
    grid.at(2, 3) = c.highest;
    grid.at(1, 1) = sdts::kVoid;
    dir.write("1234ldef.ddf", sdts::ldef_module(3, 4));
    dir.write("1234cel0.ddf", sdts::cel0_module(grid, sdts::Layout::reused_leader));
    const RunResult run = run_with_pipes(dir.path(), "1234ldef.ddf\n1234cel0.ddf\nout.tga\n");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.out.find(c.reports), std::string::npos) << run.out;
    const std::string tga = dir.read("out.tga");
    ASSERT_EQ(tga.size(), tga_layout::file_size(3, 4));
    EXPECT_EQ(tga_layout::height(tga_layout::pixel(tga, 3, 4, 0, 0)), 0);      // the lowest
    EXPECT_GE(tga_layout::height(tga_layout::pixel(tga, 3, 4, 2, 3)), 59999);  // the highest
  }
}

// --- Outputs whole or not at all ----------------------------------------------

// A reader of the reports that goes away ends no run: the image is written.
TEST(Outputs, AreWrittenWhenTheReportsHaveNoReader) {
  TempDir dir;
  write_transfer(dir, true_grid());
  const RunResult run = run_process(
      dir.path(), {"/bin/sh", "-c", std::string(KALVERON_EXE) + " t out.tga | true"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(dir.read("out.tga"), image_of(true_grid()));
}

// An output named through a link replaces the file the link names, and the
// link stays one.
TEST(Outputs, ThroughALinkReplaceTheFileLinkedTo) {
  TempDir dir;
  write_transfer(dir, true_grid());
  ASSERT_TRUE(dir.make_folder("far"));
  dir.write("far/target.tga", tga_layout::image(2, 3));
  std::filesystem::create_symlink("far/target.tga", dir.file("link.tga"));
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, "t", "link.tga"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.tga")));
  EXPECT_EQ(dir.read("far/target.tga"), image_of(true_grid()));
}

#ifndef _WIN32
// Signals are POSIX's; on Windows Ctrl-C reaches a console, which the tests'
// children do not have.
class EndingSignal : public ::testing::TestWithParam<int> {};

// Ended by a signal while it writes a large image, the run leaves the image
// of an earlier run as it was, and no temporary file.
TEST_P(EndingSignal, LeavesTheEarlierImageWholeAndNoTemporaryFile) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(32767, 499));
  dir.write("1234cel0.ddf",
            sdts::cel0_module(sdts::Grid(32767, 499, 100), sdts::Layout::reused_leader));
  const std::string earlier = tga_layout::image(2, 3);
  dir.write("out.tga", earlier);
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    const pid_t run =
        start_process(dir.path(), {KALVERON_EXE, "1234ldef.ddf", "1234cel0.ddf", "out.tga"});
    for (int k = 0; k < 20000 && hidden_files(dir.path()).empty(); ++k)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    caught = !hidden_files(dir.path()).empty();
    ::kill(run, GetParam());
    EXPECT_EQ(wait_for_exit(run), caught ? -1 : 0);
    if (!caught)
      dir.write("out.tga", earlier);
  }
  ASSERT_TRUE(caught) << "the run was never seen writing";
  EXPECT_EQ(dir.read("out.tga"), earlier);
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& test) {
                           return std::string(test.param == SIGTERM ? "Term" : "Interrupt");
                         });
#endif

// Runs of four quads that write one name at once leave one of the four
// images, whole.
TEST(ParallelRuns, OntoOneNameLeaveOneWholeImage) {
  TempDir dir;
  std::vector<std::string> images;
  for (int k = 0; k < 4; ++k) {
    const sdts::Grid grid = sdts::quad_terrain(1000, 800, 40 + k, k % 2 == 0);
    const std::string prefix = std::to_string(1000 + k);
    dir.write(prefix + "ldef.ddf", sdts::ldef_module(1000, 800));
    dir.write(prefix + "cel0.ddf", sdts::cel0_module(grid, sdts::Layout::own_leaders));
    images.push_back(image_of(grid));
  }
  for (int round = 0; round < 3; ++round) {
    std::vector<pid_t> runs;
    for (int k = 0; k < 4; ++k) {
      const std::string prefix = std::to_string(1000 + k);
      runs.push_back(start_process(
          dir.path(), {KALVERON_EXE, prefix + "ldef.ddf", prefix + "cel0.ddf", "one.tga"}));
    }
    for (pid_t run : runs)
      EXPECT_EQ(wait_for_exit(run), 0);
    const std::string tga = dir.read("one.tga");
    EXPECT_NE(std::find(images.begin(), images.end(), tga), images.end())
        << "one.tga is none of the four images whole";
    EXPECT_TRUE(hidden_files(dir.path()).empty());
  }
}

}  // namespace
