// Adjacent quads as one image: a grid cut into the overlapping tiles of
// neighbouring quads, each its own transfer placed by its spatial
// reference, gives exactly the image of the uncut grid; the first transfer
// named wins where two hold a cell; quads that cannot share a grid are
// refused; --range maps every quad alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>

#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

constexpr long kEasting = 412350, kNorthing = 4187430;  // the uncut grid's top-left cell

// The transfers of the tiles in folders q0, q1, ... of `dir`, each placed
// where its window lies in the grid, in metres `cell` apart.
template <class G>
std::vector<std::string> write_tiles(const TempDir& dir, const std::vector<sdts::Tile<G>>& tiles,
                                     sdts::Layout layout, double cell = 30) {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    const std::string folder = "q" + std::to_string(k);
    dir.make_folder(folder);
    sdts::Place place;
    place.easting = kEasting + static_cast<long>(tiles[k].col * cell);
    place.northing = kNorthing - static_cast<long>(tiles[k].row * cell);
    EXPECT_TRUE(sdts::write_placed_transfer(
        dir.file(folder + "/70" + std::to_string(10 + k)), tiles[k].grid.rows, tiles[k].grid.cols,
        sdts::cel0_module(tiles[k].grid, layout), cell, "METERS", place));
    names.push_back(folder);
  }
  return names;
}

RunResult mosaic_of(const TempDir& dir, std::vector<std::string> transfers,
                    std::vector<std::string> options = {}) {
  std::vector<std::string> command = {KALVERON_EXE, "--mosaic", "all.tga"};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), transfers.begin(), transfers.end());
  return run_process(dir.path(), command, "", 30000);
}

struct CutCase : NamedCase {
  bool ten_metre;
  sdts::Layout layout;
};

class CutGrid : public ::testing::TestWithParam<CutCase> {};

// The tiles named in any order: the image of the grid they were cut from,
// and the reports of its size and range.
TEST_P(CutGrid, GivesTheImageOfTheUncutGrid) {
  TempDir dir;
  std::vector<std::string> names;
  std::string expected;
  if (GetParam().ten_metre) {
    const sdts::FloatGrid whole = sdts::quad_terrain_10m(61, 47, 8, true);
    names = write_tiles(dir, sdts::tiles_of(whole, 2, 2, 9), GetParam().layout, 10);
    expected =
        dialogue_image(sdts::ldef_module(61, 47), sdts::cel0_module(whole, GetParam().layout));
  } else {
    const sdts::Grid whole = sdts::quad_terrain(61, 47, 8, true);
    names = write_tiles(dir, sdts::tiles_of(whole, 2, 2, 9), GetParam().layout);
    expected =
        dialogue_image(sdts::ldef_module(61, 47), sdts::cel0_module(whole, GetParam().layout));
  }
  ASSERT_EQ(names.size(), 4u);
  const RunResult run = mosaic_of(dir, {names[3], names[0], names[2], names[1]});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("\nnrows is:  61\nncols is:  47\n\nmax_elevation is:  ", 0), 0u)
      << run.out;
  EXPECT_EQ(dir.read("all.tga"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CutGrid,
    ::testing::Values(CutCase{{"30 m own leaders"}, false, sdts::Layout::own_leaders},
                      CutCase{{"30 m reused leader"}, false, sdts::Layout::reused_leader},
                      CutCase{{"10 m own leaders"}, true, sdts::Layout::own_leaders},
                      CutCase{{"10 m reused leader"}, true, sdts::Layout::reused_leader}),
    CaseName());

// A mosaic of more quads than the process may hold files open: each quad's
// modules are open only while it is read, and the image is the uncut grid's.
TEST(Mosaic, OfMoreQuadsThanOpenFilesIsTheImageOfTheUncutGrid) {
#ifdef _WIN32
  GTEST_SKIP() << "the limit of open files is set by the POSIX shell's ulimit";
#else
  TempDir dir;
  const sdts::Grid whole = sdts::quad_terrain(120, 100, 8, true);
  const std::vector<std::string> names =
      write_tiles(dir, sdts::tiles_of(whole, 6, 6, 9), sdts::Layout::reused_leader);
  ASSERT_EQ(names.size(), 36u);
  std::string command = std::string("ulimit -n 24 && exec ") + KALVERON_EXE + " --mosaic all.tga";
  for (const std::string& name : names)
    command += " " + name;
  const RunResult run = run_process(dir.path(), {"/bin/sh", "-c", command}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(dir.read("all.tga") ==
              dialogue_image(sdts::ldef_module(whole.rows, whole.cols),
                             sdts::cel0_module(whole, sdts::Layout::reused_leader)));
#endif
}

// Two quads that touch only at a corner: the two corners of the mosaic no
// quad covers come out void, as cells no quad has a value for do.
template <class G>
void expect_corners_void(const G& whole, double cell, decltype(whole.at(0, 0)) void_cell) {
  TempDir dir;
  const std::vector<sdts::Tile<G>> tiles = sdts::tiles_of(whole, 2, 2, 9);
  const std::vector<sdts::Tile<G>> diagonal = {tiles[0], tiles[3]};
  G given(whole.rows, whole.cols, void_cell);
  for (const sdts::Tile<G>& tile : diagonal)
    for (int y = 0; y < tile.grid.rows; ++y)
      for (int x = 0; x < tile.grid.cols; ++x)
        if (tile.grid.at(y, x) != void_cell)
          given.at(tile.row + y, tile.col + x) = tile.grid.at(y, x);
  const RunResult run =
      mosaic_of(dir, write_tiles(dir, diagonal, sdts::Layout::reused_leader, cell));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(dir.read("all.tga"),
            dialogue_image(sdts::ldef_module(whole.rows, whole.cols),
                           sdts::cel0_module(given, sdts::Layout::reused_leader)));
}

TEST(Mosaic, CornersNoQuadCoversAreVoid) {
  expect_corners_void(sdts::quad_terrain(61, 47, 8, true), 30, sdts::kVoid);
  expect_corners_void(sdts::quad_terrain_10m(61, 47, 8, true), 10, sdts::kFloatVoid);
}

// 16-bit and float quads of one cell size together: the float arithmetic,
// as for the uncut grid held as floats.
TEST(Mosaic, OfBothKindsTakesTheFloatArithmetic) {
  TempDir dir;
  const sdts::Grid whole = sdts::quad_terrain(40, 36, 5, false);
  sdts::FloatGrid as_floats(40, 36);
  for (std::size_t k = 0; k < whole.cells.size(); ++k)
    as_floats.cells[k] = whole.cells[k] > -1000 ? whole.cells[k] : sdts::kFloatVoid;
  std::vector<sdts::Tile<sdts::Grid>> tiles = sdts::tiles_of(whole, 1, 2, 6);
  const std::vector<std::string> names = write_tiles(dir, tiles, sdts::Layout::own_leaders);
  // The second tile again as floats.
  std::vector<sdts::Tile<sdts::FloatGrid>> floats = sdts::tiles_of(as_floats, 1, 2, 6);
  sdts::Place place;
  place.easting = kEasting + floats[1].col * 30;
  place.northing = kNorthing;
  ASSERT_TRUE(sdts::write_placed_transfer(
      dir.file("q1/7011"), floats[1].grid.rows, floats[1].grid.cols,
      sdts::cel0_module(floats[1].grid, sdts::Layout::own_leaders), 30, "METERS", place));
  const RunResult run = mosaic_of(dir, names);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(dir.read("all.tga"),
            dialogue_image(sdts::ldef_module(40, 36),
                           sdts::cel0_module(as_floats, sdts::Layout::own_leaders)));
}

// Two quads that both hold the cells where they overlap, with other
// elevations: the one named first gives them.
TEST(Mosaic, TheFirstNamedWinsWhereTwoHoldACell) {
  TempDir dir;
  const sdts::Grid whole = sdts::quad_terrain(30, 40, 6, false);
  std::vector<sdts::Tile<sdts::Grid>> tiles = sdts::tiles_of(whole, 1, 2, 10);
  // The second tile holds the overlap too, 50 m higher.
  for (int r = 0; r < tiles[1].grid.rows; ++r)
    for (int c = 0; c < 10; ++c)
      if (whole.at(r, tiles[1].col + c) > -1000)
        tiles[1].grid.at(r, c) = static_cast<std::int16_t>(whole.at(r, tiles[1].col + c) + 50);
  const std::vector<std::string> names = write_tiles(dir, tiles, sdts::Layout::own_leaders);
  for (bool west_first : {true, false}) {
    SCOPED_TRACE(west_first ? "west quad first" : "east quad first");
    // Each cell from the first tile named that holds a value for it.
    sdts::Grid expected(whole.rows, whole.cols, sdts::kVoid);
    for (int k : west_first ? std::vector<int>{0, 1} : std::vector<int>{1, 0})
      for (int r = 0; r < tiles[k].grid.rows; ++r)
        for (int c = 0; c < tiles[k].grid.cols; ++c)
          if (expected.at(r, tiles[k].col + c) <= -1000)
            expected.at(r, tiles[k].col + c) = tiles[k].grid.at(r, c);
    const RunResult run =
        mosaic_of(dir, west_first ? names : std::vector<std::string>{names[1], names[0]});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(dir.read("all.tga"),
              dialogue_image(sdts::ldef_module(30, 40),
                             sdts::cel0_module(expected, sdts::Layout::own_leaders)));
  }
  EXPECT_NE(dialogue_image(sdts::ldef_module(30, 40),
                           sdts::cel0_module(whole, sdts::Layout::own_leaders)),
            dir.read("all.tga"))
      << "the east quad's overlap made no difference";
}

struct RefusalCase : NamedCase {
  std::function<void(const TempDir&)> change;  // of the second quad, q1/7011
  std::string err;
};

class Refused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, SaysWhichQuadsAndWhatDiffersAndWritesNothing) {
  TempDir dir;
  const std::vector<std::string> names =
      write_tiles(dir, sdts::tiles_of(sdts::quad_terrain(30, 40, 6, false), 1, 2, 10),
                  sdts::Layout::own_leaders);
  GetParam().change(dir);
  const RunResult run = mosaic_of(dir, names, {"--scene", "all.pov"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: " + GetParam().err + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(dir.exists("all.tga"));
  EXPECT_FALSE(dir.exists("all.pov"));
}

// The second quad's place, changed.
std::function<void(const TempDir&)> placed(long east, long north, int zone, const char* datum) {
  return [=](const TempDir& dir) {
    sdts::Place place;
    place.easting = kEasting + 15 * 30 + east;
    place.northing = kNorthing + north;
    place.zone = zone;
    place.datum = datum;
    dir.write("q1/7011rsdf.ddf", sdts::rsdf_module(place, 30, 25));
    dir.write("q1/7011xref.ddf", sdts::xref_module(place));
  };
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        RefusalCase{{"another zone"},
                    placed(0, 0, 13, "NAD27"),
                    "q0 and q1: UTM zone 12 NAD27 and zone 13 NAD27; a mosaic lies in one"},
        RefusalCase{{"another datum"},
                    placed(0, 0, 12, "NAD83"),
                    "q0 and q1: UTM zone 12 NAD27 and zone 12 NAD83; a mosaic lies in one"},
        RefusalCase{{"another datum by its code"},
                    placed(0, 0, 12, "NAX"),
                    "q0 and q1: UTM zone 12 NAD27 and zone 12 NAD83; a mosaic lies in one"},
        RefusalCase{
            {"another cell size"},
            [](const TempDir& dir) { dir.write("q1/7011iref.ddf", sdts::iref_module(10, 10)); },
            "q0 and q1: cells of 30 x 30 m and of 10 x 10 m; a mosaic has one size"},
        RefusalCase{{"half a cell apart"},
                    placed(15, 0, 12, "NAD27"),
                    "q0 and q1: 465 m east and 0 m north of each other, not whole cells apart"},
        RefusalCase{{"no raster definition"},
                    [](const TempDir& dir) {
                      ::remove(dir.file("q1/7011rsdf.ddf").c_str());
                      ::remove(dir.file("q1/7011catd.ddf").c_str());
                    },
                    "q1/7011ldef.ddf: no raster definition (RSDF) module to place the quad by"},
        RefusalCase{{"beyond what an image holds"},
                    placed(32740 * 30, 0, 12, "NAD27"),
                    "q0 ... q1: a mosaic of 30 rows and 32780 columns, more than an image holds "
                    "(32767)"},
        RefusalCase{{"further apart than an image is wide"},
                    placed(33333 * 30, 0, 12, "NAD27"),
                    "q0 and q1: 1000440 m east and 0 m north of each other, further apart "
                    "than an image is wide"},
        RefusalCase{{"far apart"},
                    placed(0, -30000 * 30, 12, "NAD27"),
                    "q0 ... q1: quads far apart, a mosaic of 30030 rows and 40 columns mostly "
                    "void; a mosaic is of neighbours"},
        RefusalCase{
            {"elevations in another unit"},
            [](const TempDir& dir) { dir.write("q1/7011ddsh.ddf", sdts::ddsh_module("FEET")); },
            "q0 and q1: elevations in METERS and in FEET"}),
    CaseName());

// --range maps from LOW to HIGH: the heights of the quad with its
// elevations clamped to the range, which it then spans; a note counts the
// elevations clamped (asked for: the run succeeds), and the reports give
// the range used.
TEST(Range, MapsFromLowToHighAndClampsTheRest) {
  TempDir dir;
  const sdts::Grid quad = sdts::quad_terrain(30, 24, 9, false);
  dir.make_folder("q");
  ASSERT_TRUE(sdts::write_transfer(dir.file("q/7018"), 30, 24,
                                   sdts::cel0_module(quad, sdts::Layout::own_leaders), 30,
                                   "METERS"));
  sdts::Grid clamped = quad;
  long outside = 0;
  for (std::int16_t& v : clamped.cells) {
    if (v > -1000 && (v < 900 || v > 1300)) {
      v = v < 900 ? 900 : 1300;
      ++outside;
    }
  }
  ASSERT_GT(outside, 0);
  const std::string expected = dialogue_image(
      sdts::ldef_module(30, 24), sdts::cel0_module(clamped, sdts::Layout::own_leaders));
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"q", "out.tga"},
        std::vector<std::string>{"q/7018ldef.ddf", "q/7018cel0.ddf", "out.tga"}}) {
    SCOPED_TRACE(names[0]);
    std::vector<std::string> command = {KALVERON_EXE, "--range", "900:1300"};
    command.insert(command.end(), names.begin(), names.end());
    const RunResult run = run_process(dir.path(), command, "", 30000);
    EXPECT_EQ(run.exit_status, 0) << "a clamp asked for is no failure";
    EXPECT_EQ(run.err, "kalveron: " + std::to_string(outside) +
                           " elevations beyond the range 900:1300 are taken as its ends\n");
    EXPECT_NE(
        run.out.find("max_elevation is:  1300\nmin_elevation is:  900\n\nelevrange is:  400\n"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(dir.read("out.tga"), expected);
  }
}

// A quad in feet is mapped from the range in metres, to the whole foot.
TEST(Range, IsInMetresForAQuadInFeet) {
  TempDir dir;
  dir.make_folder("q");
  ASSERT_TRUE(sdts::write_transfer(
      dir.file("q/7018"), 30, 24,
      sdts::cel0_module(sdts::quad_terrain(30, 24, 9, false), sdts::Layout::own_leaders), 30,
      "FEET"));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--range", "300:400", "q", "out.tga"}, "", 30000);
  EXPECT_NE(run.out.find("max_elevation is:  1312\nmin_elevation is:  984\n"), std::string::npos)
      << run.out;
}

// A range below -1000 feet, where a quad in feet is void: every valid cell
// lies above it and takes its high end, the top height, 16-bit and float
// quads alike; the void stays void, and the scene draws every valid cell.
class RangeBelowTheVoid : public ::testing::TestWithParam<bool> {};

TEST_P(RangeBelowTheVoid, DrawsEveryCellAtItsHighEnd) {
  const bool ten_metre = GetParam();
  TempDir dir;
  dir.make_folder("q");
  const sdts::Grid quad = sdts::quad_terrain(30, 24, 9, false);
  const sdts::FloatGrid float_quad = sdts::quad_terrain_10m(30, 24, 9, false);
  ASSERT_TRUE(sdts::write_transfer(dir.file("q/7018"), 30, 24,
                                   ten_metre
                                       ? sdts::cel0_module(float_quad, sdts::Layout::own_leaders)
                                       : sdts::cel0_module(quad, sdts::Layout::own_leaders),
                                   ten_metre ? 10 : 30, "FEET"));
  const RunResult run = run_process(
      dir.path(), {KALVERON_EXE, "--range", "-400:-350", "--scene", "q.pov", "q", "out.tga"}, "",
      30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::string tga = dir.read("out.tga");
  const std::string mask = dir.read("q-mask.pgm");
  ASSERT_EQ(tga.size(), tga_layout::file_size(30, 24));
  const std::size_t mask_start = mask.size() - 30 * 24;
  long valid = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 24; ++x) {
      const std::string pixel = tga_layout::pixel(tga, 30, 24, y, x);
      const bool is_valid =
          ten_metre ? float_quad.cells[y * 24 + x] > -1000 : quad.cells[y * 24 + x] > -1000;
      valid += is_valid;
      EXPECT_EQ(tga_layout::is_void(pixel), !is_valid) << y << ", " << x;
      if (is_valid) {
        EXPECT_EQ(tga_layout::height(pixel), 60000) << y << ", " << x;
      }
      EXPECT_EQ(mask[mask_start + y * 24 + x], is_valid ? '\xFF' : '\0') << y << ", " << x;
    }
  }
  EXPECT_GT(valid, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RangeBelowTheVoid, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                           return std::string(test.param ? "TenMetre" : "ThirtyMetre");
                         });

// The same for a 10 m quad, the range given to the centimetre.
TEST(Range, MapsAFloatQuadFromLowToHigh) {
  TempDir dir;
  const sdts::FloatGrid quad = sdts::quad_terrain_10m(30, 24, 9, false);
  dir.make_folder("q");
  ASSERT_TRUE(sdts::write_transfer(dir.file("q/4010"), 30, 24,
                                   sdts::cel0_module(quad, sdts::Layout::own_leaders), 10,
                                   "METERS"));
  sdts::FloatGrid clamped = quad;
  for (float& v : clamped.cells)
    if (v > -1000)
      v = std::clamp(v, 2150.25f, 2300.75f);
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--range=2150.25:2300.75", "q", "out.tga"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("max_elevation is:  2300.75\nmin_elevation is:  2150.25\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(dir.read("out.tga"),
            dialogue_image(sdts::ldef_module(30, 24),
                           sdts::cel0_module(clamped, sdts::Layout::own_leaders)));
}

// A mosaic's scene says where its south-west cell lies.
TEST(Mosaic, SceneDeclaresWhereItLies) {
  TempDir dir;
  const std::vector<std::string> names =
      write_tiles(dir, sdts::tiles_of(sdts::quad_terrain(30, 40, 6, false), 1, 2, 10),
                  sdts::Layout::own_leaders);
  // The datum as the XREF module codes it (WGE), named in the scene.
  for (int k = 0; k < 2; ++k) {
    sdts::Place place;
    place.datum = "WGE";
    dir.write("q" + std::to_string(k) + "/70" + std::to_string(10 + k) + "xref.ddf",
              sdts::xref_module(place));
  }
  const RunResult run = mosaic_of(dir, {names[1], names[0]}, {"--scene", "all.pov"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::string scene = dir.read("all.pov");
  EXPECT_NE(scene.find("#declare TerrainZone = \"12\";  // UTM zone, datum WGS84\n"),
            std::string::npos);
  EXPECT_NE(scene.find("#declare TerrainEasting = " + std::to_string(kEasting) + ".00;\n"),
            std::string::npos)
      << scene;
  EXPECT_NE(
      scene.find("#declare TerrainNorthing = " + std::to_string(kNorthing - 29 * 30) + ".00;\n"),
      std::string::npos);
  EXPECT_NE(scene.find("#declare TerrainCols = 40;"), std::string::npos);
}

}  // namespace

namespace {

// A 10 m quad whose cell values' format ends in a NUL after "(B(32))",
// which the reader of the values reads up to the NUL: the mosaic of it
// alone takes it as the 10 m quad it converts, its image the quad's own.
TEST(Mosaic, TakesAQuadOfTheKindItsValuesAreReadAs) {
  TempDir dir;
  const sdts::FloatGrid grid = sdts::quad_terrain_10m(30, 24, 9, false);
  std::string cel0 = sdts::cel0_module(grid, sdts::Layout::own_leaders);
  const std::size_t at = cel0.find("\x1F(B(32))\x1E");
  ASSERT_NE(at, std::string::npos);
  cel0.replace(at - 1, 10, std::string("\x1F(B(32))\0\x1E", 10));  // the same length
  dir.make_folder("q");
  ASSERT_TRUE(sdts::write_transfer(dir.file("q/4010"), grid.rows, grid.cols, cel0, 10, "METERS"));
  const RunResult alone = run_process(dir.path(), {KALVERON_EXE, "q", "one.tga"}, "", 30000);
  const RunResult run = mosaic_of(dir, {"q"});
  EXPECT_EQ(run.exit_status, alone.exit_status) << run.err;
  EXPECT_FALSE(dir.read("all.tga").empty());
  EXPECT_EQ(dir.read("all.tga"), dir.read("one.tga"));
}

}  // namespace
