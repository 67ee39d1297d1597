// SRTM tiles: a .hgt file, or a zip of one, read to its true grid; converted
// in every form to the very image of an SDTS quad of the same elevations; a
// damaged tile refused in one line with nothing written; its scene at true
// proportions and placed by its corner; GDAL's reading of it the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "extensions/inputs/srtm.h"
#include "hgt_writer.h"
#include "platform/files.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// The side is one more than the cells in a degree: 3600 arc-seconds at 3 apiece make 1200 steps,
// hence 1201 points, and 3600 steps make 3601. The extra row and column lie on the degree line and
// belong to the neighbouring tile as well.
constexpr int k3 = 1201, k1 = 3601;  // the sides of 3 and 1 arc-second tiles

// The writer's hilly country, as a tile holds it: void -32768 where the quad
// has none.
sdts::Grid as_tile(sdts::Grid grid) {
  // The grid was taken by value, so callers can pass the shared land() and it keeps its own void
  // number.
  for (std::int16_t& cell : grid.cells)
    if (cell == sdts::kVoid)
      cell = hgt::kVoid;
  return grid;
}

// Made on the first call and shared by reference from then on, with void as the SDTS writer marks
// it. Tests that write it as a tile pass it through as_tile first, and tests that alter it take a
// copy.
const sdts::Grid& land() {
  static const sdts::Grid grid = sdts::quad_terrain(k3, k3, 5, true);
  return grid;
}

// A grid of any side: elevations from below sea level to the highest
// mountains, and void in a block and along the first row.
sdts::Grid pattern(int size) {
  sdts::Grid grid(size, size);
  // The steps differ by row (7) and by column (13), so a reading with rows and columns exchanged
  // cannot pass. The remainder keeps elevations between -430 and 8869, which fits 16 bits; cell
  // (0, 1) is 13 - 430 = -417.
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j)
      grid.at(i, j) = static_cast<std::int16_t>((i * 7 + j * 13) % 9300 - 430);
  // For a side of 1201 this is rows 400 to 599 and columns 300 to 399, a block off the diagonal,
  // so that it too would move if the axes were exchanged.
  for (int i = size / 3; i < size / 2; ++i)
    for (int j = size / 4; j < size / 3; ++j)
      grid.at(i, j) = hgt::kVoid;
  // Every second cell only, so void and true elevations alternate from the very first cell of the
  // tile.
  for (int j = 0; j < size; j += 2)
    grid.at(0, j) = hgt::kVoid;
  return grid;
}

// The member's name is given apart from the name of the archive on disk, so a case can make the
// two agree or differ. Without deflated the member is stored as it is.
std::string zip_of(const sdts::Grid& grid, const std::string& member, bool deflated) {
  return hgt::zip({{member, hgt::tile(grid), deflated}});
}

// The grid and the bytes are functions, not values, because the table is built when the tests are
// registered. A 1 arc-second grid has 12,967,201 cells, and this way it exists only while its case
// runs.
struct ReadCase : NamedCase {
  std::string file;
  std::function<sdts::Grid()> grid;
  std::function<std::string(const sdts::Grid&)> bytes;  // the file of the grid
  // Signed degrees of the south-west corner: south and west are negative, so s13e034 is -13, 34.
  int latitude, longitude;
};

class TileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TileReading, GivesTheTrueGridAndCorner) {
  const ReadCase& c = GetParam();
  // Made once, then both written to the file and compared with what is read back.
  const sdts::Grid grid = c.grid();
  TempDir dir;
  dir.write(c.file, c.bytes(grid));
  srtm::Tile tile;
  std::string why;
  ASSERT_TRUE(srtm::read_tile(dir.file(c.file), tile, why)) << why;
  // An assertion that stops the test, since the loops below index the tile by the grid's own rows
  // and columns and would run past a smaller one.
  ASSERT_EQ(tile.size, grid.rows);
  EXPECT_EQ(tile.arc_seconds, grid.rows == k3 ? 3 : 1);
  EXPECT_EQ(tile.corner.latitude, c.latitude);
  EXPECT_EQ(tile.corner.longitude, c.longitude);
  // Differences are counted, not checked cell by cell, so a wrong reading gives one failure with a
  // number and not over a million of them.
  long wrong = 0;
  for (int i = 0; i < grid.rows; ++i)
    for (int j = 0; j < grid.cols; ++j)
      wrong += tile.at(i, j) != grid.at(i, j);
  EXPECT_EQ(wrong, 0);
}

// The corner expected is the one in the name on disk, in either letter case and whatever follows
// it after a dot, a space or an underscore. The member's name in a zip may lack a corner when it
// is the only tile.
INSTANTIATE_TEST_SUITE_P(
    Table, TileReading,
    ::testing::Values(
        ReadCase{
            {"3 arc-seconds"}, "N39W106.hgt", [] { return as_tile(land()); }, hgt::tile, 39, -106},
        ReadCase{{"1 arc-second"}, "N39W106.hgt", [] { return pattern(k1); }, hgt::tile, 39, -106},
        ReadCase{{"a browser's copy of a zip"},
                 "N39W106 (1).hgt.zip",
                 [] { return pattern(k3); },
                 [](const sdts::Grid& g) { return zip_of(g, "N39W106.hgt", true); },
                 39,
                 -106},
        ReadCase{{"a zip named by the corner alone"},
                 "N39W106.zip",
                 [] { return pattern(k3); },
                 [](const sdts::Grid& g) { return zip_of(g, "N39W106.hgt", true); },
                 39,
                 -106},
        ReadCase{{"a version after an underscore"},
                 "N39W106_v2.hgt",
                 [] { return pattern(k3); },
                 hgt::tile,
                 39,
                 -106},
        ReadCase{{"void cells south and east"},
                 "s13e034.hgt",
                 [] { return pattern(k3); },
                 hgt::tile,
                 -13,
                 34},
        ReadCase{{"zip of a stored member"},
                 "N00E000.hgt.zip",
                 [] { return pattern(k3); },
                 [](const sdts::Grid& g) { return zip_of(g, "N00E000.hgt", false); },
                 0,
                 0},
        ReadCase{{"zip of a deflated member"},
                 "N39W106.hgt.zip",
                 [] { return as_tile(land()); },
                 [](const sdts::Grid& g) { return zip_of(g, "N39W106.hgt", true); },
                 39,
                 -106},
        ReadCase{{"zip of two tiles, its own second"},
                 "N39W106.hgt.zip",
                 [] { return pattern(k3); },
                 [](const sdts::Grid& g) {
                   // The first member has the right size for a tile, but its cells are all 0x1010,
                   // that is 4112. A reader that took the first tile it met would return a
                   // plausible grid, and only the comparison of cells would show it.
                   return hgt::zip({{"N40W106.hgt", std::string(2 * k3 * k3, '\x10'), true},
                                    {"N39W106.hgt", hgt::tile(g), true}});
                 },
                 39,
                 -106},
        ReadCase{{"zip of one tile of a name without a corner"},
                 "N39W106.hgt.zip",
                 [] { return pattern(k3); },
                 [](const sdts::Grid& g) { return zip_of(g, "srtm_tile.hgt", true); },
                 39,
                 -106},
        ReadCase{{"SRTMGL1 zip with a file before the tile"},
                 "N27E086.SRTMGL1.hgt.zip",
                 [] { return pattern(k1); },
                 [](const sdts::Grid& g) {
                   // A small text file comes first, so the tile has to be found by its name and
                   // not by its place in the archive.
                   return hgt::zip(
                       {{"readme.txt", "SRTM\n", false}, {"N27E086.hgt", hgt::tile(g), true}});
                 },
                 27,
                 86}),
    CaseName());

// The image the dialogue writes for the SDTS quad of these elevations.
const std::string& sdts_image() {
  // Made once and compared with by several tests. It is built from land() with the SDTS void while
  // the tiles carry the tile void, so equal images also show that both kinds of void end up the
  // same.
  static const std::string image = dialogue_image(
      sdts::ldef_module(k3, k3), sdts::cel0_module(land(), sdts::Layout::reused_leader));
  return image;
}

// The file is written under one name and the words are passed on as they stand, so the tile's name
// has to appear in both.
struct FormCase : NamedCase {
  std::string file;  // the tile
  bool zipped;
  std::vector<std::string> words;  // after the program's name
  std::string image;               // the image it writes
};

class TileConversion : public ::testing::TestWithParam<FormCase> {};

TEST_P(TileConversion, WritesTheImageOfTheSdtsQuadOfTheSameElevations) {
  const FormCase& c = GetParam();
  TempDir dir;
  const sdts::Grid tile = as_tile(land());
  // The member keeps the plain name N39W106.hgt whatever the archive is called; an image named
  // after the file must take its name from the archive.
  dir.write(c.file, c.zipped ? zip_of(tile, "N39W106.hgt", true) : hgt::tile(tile));
  std::vector<std::string> argv = {KALVERON_EXE};
  argv.insert(argv.end(), c.words.begin(), c.words.end());
  const RunResult run = run_process(dir.path(), argv, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // A clean conversion says nothing at all, so even a warning with exit status 0 fails here.
  EXPECT_EQ(run.err, "");
  const std::string image = dir.read(c.image);
  // Compared apart from the contents because two sizes are readable in a failure. The contents go
  // through EXPECT_TRUE, which keeps whole images out of the test's output.
  EXPECT_EQ(image.size(), sdts_image().size());
  EXPECT_TRUE(image == sdts_image()) << c.image << " differs from the SDTS quad's image";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TileConversion,
    ::testing::Values(
        FormCase{{"hgt with its image named"},
                 "N39W106.hgt",
                 false,
                 {"N39W106.hgt", "out.tga"},
                 "out.tga"},
        FormCase{
            {"hgt named after its file"}, "N39W106.hgt", false, {"N39W106.hgt"}, "N39W106.tga"},
        FormCase{{"SRTMGL3 zip named up to its first dot"},
                 "N39W106.SRTMGL3.hgt.zip",
                 true,
                 {"N39W106.SRTMGL3.hgt.zip"},
                 "N39W106.tga"},
        FormCase{{"zip with a scene"},
                 "N39W106.hgt.zip",
                 true,
                 {"--scene", "land.pov", "N39W106.hgt.zip", "land.tga"},
                 "land.tga"},
        FormCase{{"output dir"},
                 "N39W106.hgt.zip",
                 true,
                 {"--output-dir", "images", "N39W106.hgt.zip"},
                 "images/N39W106.tga"}),
    CaseName());

// Elevations below -1000 m, which no image holds, are void in it and said:
// exit status 1, the image the SDTS quad of the same elevations gives (its
// void too). The tile's own void is not among them.
TEST(TileConversion, ElevationsBelowWhatAnImageHoldsAreVoidAndSaid) {
  // A copy, since land() is shared with the other tests and must not keep the two cells changed
  // below.
  sdts::Grid grid = land();
  grid.at(600, 600) = -1500;
  // Close to the tile's void of -32768 but not equal to it, so it has to be counted among the 2
  // reported and not pass for the tile's own void.
  grid.at(601, 700) = -32766;
  TempDir dir;
  dir.write("N31E035.hgt", hgt::tile(grid));
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, "N31E035.hgt"}, "", 30000);
  // Here status 1 comes with an image written, unlike the refusals further down, where 1 means
  // that nothing was.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "kalveron: N31E035.hgt: 2 elevations below -1000 metres, which the image holds as "
            "void\n");
  EXPECT_TRUE(dir.read("N31E035.tga") ==
              dialogue_image(sdts::ldef_module(k3, k3),
                             sdts::cel0_module(grid, sdts::Layout::reused_leader)));
}

// With a range given, the tile's image is the SDTS quad's with that range.
TEST(TileConversion, WithARangeIsTheSdtsQuadsWithThatRange) {
  TempDir dir;
  dir.write("N39W106.hgt", hgt::tile(as_tile(land())));
  dir.write("q.ldef", sdts::ldef_module(k3, k3));
  dir.write("q.cel0", sdts::cel0_module(land(), sdts::Layout::reused_leader));
  // Started at the opposite ends of the 16-bit range, so the first true elevation replaces both.
  // Void is skipped below, or its number would be taken for an elevation.
  int lowest = 32767, highest = -32768;
  for (std::int16_t cell : land().cells)
    if (cell != sdts::kVoid) {
      // The type is spelled out because the arguments are an int and a 16-bit integer, from which
      // std::min cannot deduce one type.
      lowest = std::min<int>(lowest, cell);
      highest = std::max<int>(highest, cell);
    }
  // The range cuts into the terrain at both ends, so elevations are clamped below and above. Were
  // the land from 1000 to 3000, it would be 1500:2990.
  const std::string range =
      std::to_string(lowest + (highest - lowest) / 4) + ":" + std::to_string(highest - 10);
  const RunResult tile =
      run_process(dir.path(), {KALVERON_EXE, "--range", range, "N39W106.hgt", "tile.tga"}, "");
  const RunResult quad =
      run_process(dir.path(), {KALVERON_EXE, "--range", range, "q.ldef", "q.cel0", "quad.tga"}, "");
  EXPECT_EQ(tile.exit_status, 0) << tile.err;
  EXPECT_EQ(quad.exit_status, 0) << quad.err;
  EXPECT_EQ(tile.err, quad.err);  // the count of elevations taken to the range's ends
  ASSERT_TRUE(dir.exists("tile.tga"));
  EXPECT_TRUE(dir.read("tile.tga") == dir.read("quad.tga"));
  // Without this the test would pass if --range were ignored for both kinds of input, as the two
  // images would still be equal.
  EXPECT_FALSE(dir.read("tile.tga") == sdts_image());
}

// The error is held without the program's name in front and the line's end behind; the test adds
// both and compares the whole output, so a second line of any kind fails.
struct DamageCase : NamedCase {
  std::string file;
  std::function<std::string()> bytes;
  std::string err;  // the one line after "kalveron: "
};

class DamagedTile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedTile, IsRefusedInOneLineAndNothingIsWritten) {
  const DamageCase& c = GetParam();
  TempDir dir;
  dir.write(c.file, c.bytes());
  // The same file goes through a plain conversion, one with a scene and a batch, all in one
  // folder. Whatever any of the three leaves behind shows in the listing at the end.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {c.file}, {"--scene", "s.pov", c.file}, {"--output-dir", "images", c.file}}) {
    std::vector<std::string> argv = {KALVERON_EXE};
    argv.insert(argv.end(), words.begin(), words.end());
    const RunResult run = run_process(dir.path(), argv, "", 30000);
    EXPECT_EQ(run.exit_status, 1) << words[0];
    EXPECT_EQ(run.err, "kalveron: " + c.err + "\n") << words[0];
  }
  // The folder holds the tile, and the batch's folder empty.
  std::vector<std::string> expected = {".", "..", "images", c.file};
  // The tile's name differs from case to case and may sort before images (N39W106.hgt) or after it
  // (tile.hgt), while the listing is compared in order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files::names_in(dir.path()), expected);
  EXPECT_EQ(files::names_in(dir.file("images")), (std::vector<std::string>{".", ".."}));
}

// A sound archive in itself. The cases that use it spoil it from outside, by a name on disk
// without a corner or by cutting it short.
std::string deflated_tile() {
  return zip_of(pattern(k3), "N39W106.hgt", true);
}

// Each case breaks one thing and leaves the rest sound, so that the message can come from that
// fault alone. The first is a tile one row and one column short: 2 x 1200 x 1200 is 2880000 bytes
// where 2884802 are due.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedTile,
    ::testing::Values(
        DamageCase{{"hgt of another size"},
                   "N39W106.hgt",
                   [] { return std::string(2 * 1200 * 1200, '\0'); },
                   "N39W106.hgt: 2880000 bytes, not a tile of 1201 x 1201 or 3601 x 3601 16-bit "
                   "elevations"},
        DamageCase{{"name without a corner"},
                   "tile.hgt",
                   [] { return hgt::tile(pattern(k3)); },
                   "tile.hgt: the name does not begin with the tile's south-west corner (as "
                   "N39W106)"},
        DamageCase{{"a zip of a tile not named by its corner"},
                   "download.zip",
                   [] { return deflated_tile(); },
                   "download.zip: a zip archive not named by an SRTM tile's corner (as "
                   "N39W106.hgt.zip); transfers come as .tar.gz archives"},
        DamageCase{{"a corner run on by a digit"},
                   "N39W1060.hgt",
                   [] { return hgt::tile(pattern(k3)); },
                   "N39W1060.hgt: the name does not begin with the tile's south-west corner (as "
                   "N39W106)"},
        DamageCase{{"zip cut short"},
                   "N39W106.hgt.zip",
                   [] {
                     // A zip archive keeps its directory at the end, so the first half still
                     // starts like a sound archive but has no directory to find the member by.
                     const std::string zip = deflated_tile();
                     return zip.substr(0, zip.size() / 2);
                   },
                   "N39W106.hgt.zip: not a zip archive, or one cut short (no end of its "
                   "directory)"},
        DamageCase{{"zip without a tile"},
                   "N39W106.hgt.zip",
                   [] {
                     return hgt::zip({{"N39W106.tif", "II*", false}});
                   },
                   "N39W106.hgt.zip: a zip archive without a .hgt tile in it"},
        DamageCase{{"zip of a tile of another size"},
                   "N39W106.hgt.zip",
                   [] {
                     // The archive is sound and only the member's length is wrong, so the message
                     // names both the archive and the member in it.
                     return hgt::zip({{"N39W106.hgt", std::string(1000, '\0'), true}});
                   },
                   "N39W106.hgt.zip: N39W106.hgt in the zip archive: 1000 bytes, not a tile of "
                   "1201 x 1201 or 3601 x 3601 16-bit elevations"},
        DamageCase{{"zip of a tile at another corner"},
                   "N39W106.hgt.zip",
                   [] { return zip_of(pattern(k3), "N40W106.hgt", true); },
                   "N39W106.hgt.zip: a zip archive whose tile N40W106.hgt lies at another corner "
                   "than its name's"},
        DamageCase{{"zip of two tiles at other corners"},
                   "N39W106.hgt.zip",
                   [] {
                     // Both members are good tiles, at 40 and 41 degrees where the archive's name
                     // says 39. With no match there is nothing to choose by, so the message lists
                     // them and none is taken.
                     const std::string cells = hgt::tile(pattern(k3));
                     return hgt::zip({{"N40W106.hgt", cells, true}, {"N41W106.hgt", cells, true}});
                   },
                   "N39W106.hgt.zip: a zip archive of 2 tiles (N40W106.hgt, N41W106.hgt), none "
                   "at its name's corner"},
        DamageCase{{"CRC mismatch"},
                   "N39W106.hgt.zip",
                   [] {
                     // The last flag spoils the checksum only. Size, name and elevations are
                     // right, so nothing but the comparison of the CRC-32 can tell.
                     return hgt::zip({{"N39W106.hgt", hgt::tile(pattern(k3)), true, true}});
                   },
                   "N39W106.hgt.zip: N39W106.hgt in the zip archive: its CRC-32 does not agree "
                   "with its bytes"},
        DamageCase{{"member inflating beyond its size"},
                   "N39W106.hgt.zip",
                   [] {
                     // The data inflates to 16777216 bytes, but the directory is made to give 2 x
                     // 1201 x 1201 = 2884802, just what a tile should have. A check of the stated
                     // size would pass it; the excess shows only while inflating.
                     return hgt::zip(
                         {{"N39W106.hgt", std::string(1u << 24, '\0'), true, false, 2 * k3 * k3}});
                   },
                   "N39W106.hgt.zip: N39W106.hgt in the zip archive: inflates to more than the "
                   "2884802 bytes its directory gives"}),
    CaseName());
// A number the scene declares, as `#declare NAME = VALUE;`.
double declared(const std::string& scene, const std::string& name) {
  // The text sought includes the space and equals sign after the name, so a longer name that
  // begins the same way is not taken for it.
  const std::string declaration = "#declare " + name + " = ";
  const std::size_t at = scene.find(declaration);
  // NAN equals nothing and is near nothing, so a missing declaration fails the EXPECT_EQ and
  // EXPECT_NEAR that use it, where 0 could pass for a value.
  if (at == std::string::npos)
    return NAN;
  return std::strtod(scene.c_str() + at + declaration.size(), nullptr);
}

// On the WGS84 ellipsoid, the metres of a degree of latitude and of
// longitude at a latitude.
constexpr double kA = 6378137.0, kE2 = 0.00669437999014, kPi = 3.14159265358979323846;
// The radius of curvature along the meridian times one degree in radians. It grows towards the
// poles; at 39.5 degrees it gives about 111,025 m.
double degree_of_latitude(double latitude) {
  const double s = std::sin(latitude * kPi / 180);
  return kPi / 180 * kA * (1 - kE2) / std::pow(1 - kE2 * s * s, 1.5);
}
// The radius of the parallel, which shrinks with the cosine of the latitude, times one degree in
// radians. At 39.5 degrees it gives about 86,012 m.
double degree_of_longitude(double latitude) {
  const double s = std::sin(latitude * kPi / 180);
  return kPi / 180 * kA * std::cos(latitude * kPi / 180) / std::sqrt(1 - kE2 * s * s);
}

// The tile from 39 to 40 degrees north is as wide as a degree of longitude
// is there, some 86 km, and as deep as a degree of latitude, 111 km: not
// drawn square, and placed by its south-west corner.
TEST(TileScene, BelowFortyNorthHasItsTrueWidthAndCorner) {
  // Both resolutions cover the same degree, so the width, depth and corner must come out alike;
  // only the cell size differs, by a factor of three.
  for (const int side : {k3, k1}) {
    TempDir dir;
    dir.write("N39W106.hgt", hgt::tile(side == k3 ? as_tile(land()) : pattern(side)));
    const RunResult run =
        run_process(dir.path(), {KALVERON_EXE, "--scene", "s.pov", "N39W106.hgt"}, "", 60000);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string scene = dir.read("s.pov");
    // Cells are points, so 1201 of them span 1200 gaps. With some 71.7 m a gap this gives 86 km;
    // multiplying by the side itself would add one cell and miss the tolerance of 1 m.
    const double width = (side - 1) * declared(scene, "TerrainCellX");
    const double depth = (side - 1) * declared(scene, "TerrainCellY");
    // Width is measured at the middle latitude of the tile, 39.5, as a degree of longitude is
    // wider at its south edge than at its north one.
    EXPECT_NEAR(width, degree_of_longitude(39.5), 1.0) << side;
    EXPECT_NEAR(depth, degree_of_latitude(39.5), 1.0) << side;
    EXPECT_NEAR(width / depth, 0.775, 0.005) << side;
    EXPECT_EQ(declared(scene, "TerrainLatitude"), 39) << side;
    EXPECT_NE(scene.find("TerrainLatitude = 39.000000;  // north, WGS84\n"), std::string::npos);
    EXPECT_EQ(declared(scene, "TerrainLongitude"), -106) << side;
    // A tile is placed by latitude and longitude, so the scene must not declare an easting as
    // well.
    EXPECT_EQ(scene.find("TerrainEasting"), std::string::npos);
  }
}

// The tile of a grid whose north-west cell is (row, col): neighbours share
// their edge row and column, as real tiles do.
sdts::Grid window(const sdts::Grid& whole, int row, int col) {
  // The caller must leave k3 rows and columns from (row, col) within the whole; nothing is checked
  // here.
  sdts::Grid tile(k3, k3);
  for (int i = 0; i < k3; ++i)
    for (int j = 0; j < k3; ++j)
      tile.at(i, j) = whole.at(row + i, col + j);
  return tile;
}

// Four tiles, named in any order, are the landscape of the grid they were
// cut from: the image of the SDTS quad of the whole, and its scene two
// degrees wide at 40 degrees north, placed by the south-west tile's corner.
TEST(TileMosaic, OfFourIsTheImageOfTheUncutGrid) {
  // Two tiles along a side share one line of cells, so the whole has 2 x 1201 - 1 = 2401 rows and
  // columns.
  const sdts::Grid whole = sdts::quad_terrain(2 * k3 - 1, 2 * k3 - 1, 11, true);
  const sdts::Grid tiles = as_tile(whole);
  TempDir dir;
  // Row 0 is the north edge, so the tiles at 40 degrees start there and those at 39 start at row
  // 1200. That row is the last of the northern tiles and the first of the southern ones.
  dir.write("N40W106.hgt", hgt::tile(window(tiles, 0, 0)));
  dir.write("N40W105.hgt.zip", zip_of(window(tiles, 0, k3 - 1), "N40W105.hgt", true));
  dir.write("N39W106.hgt", hgt::tile(window(tiles, k3 - 1, 0)));
  dir.write("N39W105.hgt", hgt::tile(window(tiles, k3 - 1, k3 - 1)));
  // The tiles are named south-east, north-east, north-west, south-west, one of them zipped. The
  // corner tile comes last, so neither the layout nor the placing can rest on the order of the
  // names.
  const RunResult run =
      run_process(dir.path(),
                  {KALVERON_EXE, "--mosaic", "m.tga", "--scene", "m.pov", "N39W105.hgt",
                   "N40W105.hgt.zip", "N40W106.hgt", "N39W106.hgt"},
                  "", 60000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(dir.read("m.tga") ==
              dialogue_image(sdts::ldef_module(whole.rows, whole.cols),
                             sdts::cel0_module(whole, sdts::Layout::reused_leader)));
  const std::string scene = dir.read("m.pov");
  // The mosaic runs from 39 to 41 degrees, so its width is taken at 40: 2400 gaps make two degrees
  // of longitude, about 170.8 km.
  EXPECT_NEAR((whole.cols - 1) * declared(scene, "TerrainCellX"), 2 * degree_of_longitude(40), 2.0);
  EXPECT_EQ(declared(scene, "TerrainLatitude"), 39);
  EXPECT_EQ(declared(scene, "TerrainLongitude"), -106);
}

struct RefusedMosaicCase : NamedCase {
  // A side of 0 makes an empty folder in place of a tile, to stand for an SDTS transfer.
  std::vector<std::pair<std::string, int>> tiles;  // the name, and the side of its grid
  std::string err;
};

class RefusedTileMosaic : public ::testing::TestWithParam<RefusedMosaicCase> {};

TEST_P(RefusedTileMosaic, NamesTheMismatchAndWritesNothing) {
  const RefusedMosaicCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> argv = {KALVERON_EXE, "--mosaic", "m.tga"};
  // The names are passed in the order of the table, which is also the order in which the expected
  // messages give them.
  for (const auto& [name, side] : c.tiles) {
    if (side > 0)
      dir.write(name, hgt::tile(pattern(side)));
    else
      ASSERT_TRUE(dir.make_folder(name));  // an SDTS transfer's folder
    argv.push_back(name);
  }
  const RunResult run = run_process(dir.path(), argv, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: " + c.err + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(dir.exists("m.tga"));
}

// In the last case two tiles 28 degrees apart span 29 degrees, and 29 x 1200 + 1 = 34801 columns
// is over the limit of 32767. The width counts the empty degrees between them, though each tile
// alone is of a good size.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTileMosaic,
    ::testing::Values(
        RefusedMosaicCase{{"tiles of two resolutions"},
                          {{"N39W106.hgt", k3}, {"N39W105.hgt", k1}},
                          "N39W106.hgt and N39W105.hgt: tiles of 3 and of 1 arc-seconds; a mosaic "
                          "has one cell size"},
        RefusedMosaicCase{{"a tile and an SDTS transfer"},
                          {{"N39W106.hgt", k3}, {"7018", 0}},
                          "N39W106.hgt and 7018: an SRTM tile and a quad of another kind; a "
                          "mosaic of tiles is of tiles alone"},
        RefusedMosaicCase{{"wider than an image"},
                          {{"N00E000.hgt", k3}, {"N00E028.hgt", k3}},
                          "N00E000.hgt ... N00E028.hgt: a mosaic of 1201 rows and 34801 columns, "
                          "more than an image holds (32767)"}),
    CaseName());

#ifndef _WIN32
// GDAL's reader of .hgt tiles gives the grid ours gives, and puts the
// south-west cell's centre on the corner the name gives.
TEST(GdalReading, AgreesWithTheTilesElevationsAndCorner) {
  // GDAL is optional on the machine running the tests, so its absence skips the comparison and
  // does not fail it.
  const std::string translate = program_on_path("gdal_translate");
  if (translate.empty())
    GTEST_SKIP() << "no gdal_translate on PATH: GDAL's reading is not compared";
  TempDir dir;
  // A southern and eastern corner, so a sign lost in either direction shows up in the position.
  dir.write("S13E034.hgt", hgt::tile(pattern(k3)));
  const RunResult run =
      run_process(dir.path(), {translate, "-q", "-of", "AAIGrid", "S13E034.hgt", "t.asc"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  srtm::Tile tile;
  std::string why;
  ASSERT_TRUE(srtm::read_tile(dir.file("S13E034.hgt"), tile, why)) << why;
  std::istringstream asc(dir.read("t.asc"));
  std::string key;
  double ncols = 0, nrows = 0, x = 0, y = 0, cell = 0, nodata = 0;
  // The header is pairs of a word and a number in a fixed order. Only the last word is checked: if
  // the lines before it were other than expected, it would not be NODATA_value and the numbers
  // could not be trusted.
  asc >> key >> ncols >> key >> nrows >> key >> x >> key >> y >> key >> cell >> key;
  ASSERT_EQ(key, "NODATA_value");
  asc >> nodata;
  ASSERT_EQ(ncols, tile.size);
  ASSERT_EQ(nrows, tile.size);
  // The text grid gives the outer corner of the south-west cell and the tile's name its centre,
  // half a cell further in. With cells of 1/1200 degree the corner is at 33.999583, and adding
  // 1/2400 gives 34.
  EXPECT_NEAR(x + cell / 2, tile.corner.longitude, 1e-9);
  EXPECT_NEAR(y + cell / 2, tile.corner.latitude, 1e-9);
  EXPECT_EQ(nodata, hgt::kVoid);
  long wrong = 0, read = 0;
  for (int i = 0; i < tile.size; ++i)
    for (int j = 0; j < tile.size; ++j) {
      // Once a value cannot be read the stream stays failed and the rest of the loop reads
      // nothing. The count of values read is therefore checked too, or a file cut short would pass
      // with no differences.
      int value = 0;
      if (asc >> value) {
        ++read;
        wrong += value != tile.at(i, j);
      }
    }
  EXPECT_EQ(read, static_cast<long>(tile.size) * tile.size);
  EXPECT_EQ(wrong, 0);
}
#endif

// Several tiles named without --mosaic or --output-dir are refused with the
// way to either, and no tile is replaced.
TEST(SeveralTiles, WithoutMosaicOrOutputDirPointTheWay) {
  TempDir dir;
  const std::string tile = hgt::tile(sdts::Grid(1201, 1201, 1500));
  dir.write("N39W105.hgt", tile);
  dir.write("N39W106.hgt", tile);
  dir.write("N39W105.hgt.zip", hgt::zip({{"N39W105.hgt", tile}}));
  dir.write("N39W106.hgt.zip", hgt::zip({{"N39W106.hgt", tile}}));
  // In the first case three names are taken as LDEF CEL0 OUT, which puts a tile in the place of
  // the ldef module. In the second two names are taken as an input and its image, which would make
  // the second archive the output.
  const struct {
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {{"N39W105.hgt", "N39W106.hgt", "out.png"},
       "kalveron: N39W105.hgt: an SRTM tile or a USGS DEM, not the ldef module of LDEF CEL0 OUT; "
       "nothing was written (to join tiles or DEMs into one image: kalveron --mosaic OUT.tga "
       "TILE...; to convert each: kalveron --output-dir DIR TILE...)\n"},
      {{"N39W105.hgt.zip", "N39W106.hgt.zip"},
       "kalveron: N39W106.hgt.zip: an archive, which the image would replace; nothing was "
       "written (to convert several transfers, name a folder for their images: kalveron "
       "--output-dir DIR TRANSFER...)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {KALVERON_EXE};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const RunResult run = run_process(dir.path(), argv, "", 30000);
    EXPECT_EQ(run.exit_status, 1) << c.words[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(dir.exists("out.png"));
    // The archive is built again for the comparison, so this relies on hgt::zip giving the same
    // bytes for the same members.
    EXPECT_EQ(dir.read("N39W106.hgt.zip"), hgt::zip({{"N39W106.hgt", tile}}));
  }
}

// A tile that is not there is said to be missing, whatever its name.
TEST(TileNotThere, IsSaidToBeMissing) {
  TempDir dir;
  // One name has a corner and the other has none. The second must still be reported as missing,
  // not as badly named, so the file's presence comes before any complaint about its name.
  for (const char* name : {"N39W106.hgt", "nosuch.hgt"}) {
    const RunResult run = run_process(dir.path(), {KALVERON_EXE, name}, "", 30000);
    EXPECT_EQ(run.exit_status, 1) << name;
    EXPECT_EQ(run.err, std::string("kalveron: ") + name + ": no such file\n");
  }
}

// An image named as the tile it is made from would replace it: refused.
TEST(TileAsItsOwnImage, IsRefusedAndTheTileKept) {
  TempDir dir;
  const std::string tile = hgt::tile(sdts::Grid(1201, 1201, 1500));
  dir.write("N39W106.hgt", tile);
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "N39W106.hgt", "N39W106.hgt"}, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: N39W106.hgt: the output would replace one of the modules read; "
                     "nothing was written\n");
  // The message alone would not show that the file survived, so its bytes are compared with those
  // written. EXPECT_TRUE keeps nearly 3 million bytes out of a failure's output.
  EXPECT_TRUE(dir.read("N39W106.hgt") == tile);
}

}  // namespace
