// USGS DEMs in their native form: a turned quad whose profiles start at
// different northings is read into the rectangle that bounds them and
// converted to the very image of the SDTS quad of that rectangle, 16-bit or
// float as its z resolution says; a damaged DEM is refused in one line; its
// scene placed; GDAL's reading the same.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "dem_writer.h"
#include "extensions/inputs/usgs_dem.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// On the 30 m lattice, as USGS quads are.
constexpr double kWest = 399990, kNorth = 4399980;

const sdts::Grid& land() {
  static const sdts::Grid grid = sdts::quad_terrain(300, 240, 3, true);
  return grid;
}

// The rectangle of a grid that bounds its valid cells.
sdts::Grid bounded(const sdts::Grid& grid) {
  int top = grid.rows, bottom = -1, left = grid.cols, right = -1;
  for (int i = 0; i < grid.rows; ++i)
    for (int j = 0; j < grid.cols; ++j)
      if (grid.at(i, j) != sdts::kVoid) {
        top = std::min(top, i);
        bottom = std::max(bottom, i);
        left = std::min(left, j);
        right = std::max(right, j);
      }
  sdts::Grid out(bottom - top + 1, right - left + 1);
  for (int i = 0; i < out.rows; ++i)
    for (int j = 0; j < out.cols; ++j)
      out.at(i, j) = grid.at(top + i, left + j);
  return out;
}

std::string gzip_file(const std::string& bytes) {
  return sdts::gzipped(bytes);
}

struct DemCase : NamedCase {
  std::string file;
  bool line_ends;
  int elevation_unit;
  double dz;  // 1: whole metres (or feet); 0.1: decimetres, taken as floats
};

class DemConversion : public ::testing::TestWithParam<DemCase> {};

TEST_P(DemConversion, IsTheImageOfTheSdtsQuadOfItsRectangle) {
  const DemCase& c = GetParam();
  dem::File file = dem::from_grid(land(), kWest, kNorth, 30, 30);
  file.elevation_unit = c.elevation_unit;
  file.dz = c.dz;
  const std::string bytes = dem::file(file, c.line_ends);
  TempDir dir;
  dir.write(c.file, c.file.size() > 3 && c.file.substr(c.file.size() - 3) == ".gz"
                        ? gzip_file(bytes)
                        : bytes);
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, c.file, "out.tga"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const sdts::Grid quad = bounded(land());
  std::string expected;
  if (c.dz == 1) {
    expected = dialogue_image(sdts::ldef_module(quad.rows, quad.cols),
                              sdts::cel0_module(quad, sdts::Layout::reused_leader));
  } else {
    sdts::FloatGrid floats(quad.rows, quad.cols);
    for (std::size_t k = 0; k < quad.cells.size(); ++k)
      floats.cells[k] = quad.cells[k] == sdts::kVoid ? sdts::kFloatVoid
                                                     : static_cast<float>(quad.cells[k] * c.dz);
    expected = dialogue_image(sdts::ldef_module(quad.rows, quad.cols),
                              sdts::cel0_module(floats, sdts::Layout::own_leaders));
  }
  const std::string image = dir.read("out.tga");
  EXPECT_EQ(image.size(), expected.size());
  EXPECT_TRUE(image == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DemConversion,
    ::testing::Values(DemCase{{"metres in blocks without line ends"}, "q.dem", false, 2, 1},
                      DemCase{{"metres with a line end after each block"}, "q.DEM", true, 2, 1},
                      DemCase{{"feet gzipped"}, "q.dem.gz", false, 1, 1},
                      DemCase{{"decimetre z resolution as floats"}, "q.dem", true, 2, 0.1}),
    CaseName());

struct DamageCase : NamedCase {
  std::function<std::string()> bytes;
  std::string err;  // after "kalveron: q.dem: "
};

class DamagedDem : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDem, IsRefusedInOneLineAndNothingIsWritten) {
  const DamageCase& c = GetParam();
  TempDir dir;
  dir.write("q.dem", c.bytes());
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, "q.dem"}, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: q.dem: " + c.err + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(dir.exists("q.tga"));
}

std::string small_dem() {
  return dem::file(dem::from_grid(land(), kWest, kNorth, 30, 30), false);
}

// A gzipped DEM whose trailer claims 200 MiB takes no memory for them: under
// a limit of 60 MB it is refused as the corrupt stream it is.
TEST(DamagedDem, WhoseGzipTrailerLiesTakesNoMemoryForIt) {
#if defined(_WIN32)
  GTEST_SKIP() << "a memory limit is set by the POSIX shell's ulimit";
#elif defined(KALVERON_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  TempDir dir;
  std::string gzip = gzip_file(small_dem());
  gzip.replace(gzip.size() - 4, 4, std::string("\0\0\x80\x0C", 4));  // 200 MiB, least first
  dir.write("q.dem.gz", gzip);
  const RunResult run = run_process(
      dir.path(),
      {"/bin/sh", "-c", std::string("ulimit -v 60000 && exec ") + KALVERON_EXE + " q.dem.gz"}, "",
      30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: q.dem.gz: corrupt gzip data\n");
  EXPECT_FALSE(dir.exists("q.tga"));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDem,
    ::testing::Values(
        DamageCase{{"not in blocks"},
                   [] { return small_dem().substr(0, 3000); },
                   "not in records of 1024 bytes"},
        DamageCase{{"a record that is not an A record"},
                   [] { return std::string(2048, 'x'); },
                   "not a USGS DEM (its first record is no A record)"},
        DamageCase{{"a profile cut short"},
                   [] {
                     // Three profiles of two blocks each, the last block left out.
                     const std::string bytes = dem::file(
                         dem::from_grid(sdts::Grid(200, 3, 100), kWest, kNorth, 30, 30), false);
                     return bytes.substr(0, bytes.size() - 1024);
                   },
                   "profile 3: cut short after 146 of its 200 elevations"},
        DamageCase{{"a count of profiles that does not fit"},
                   [] {
                     std::string bytes = small_dem();
                     bytes.replace(858, 6, "  9999");
                     return bytes;
                   },
                   "a count of 9999 profiles that does not fit the file's 428 blocks after its "
                   "A record"},
        DamageCase{{"two profiles in one column"},
                   [] {
                     dem::File f = dem::from_grid(sdts::Grid(20, 5, 100), kWest, kNorth, 30, 30);
                     f.profiles[2].x = f.profiles[1].x;
                     return dem::file(f, false);
                   },
                   "profiles 2 and 3: both in one column (x 400020)"},
        DamageCase{{"a profile between two columns"},
                   [] {
                     dem::File f = dem::from_grid(sdts::Grid(20, 5, 100), kWest, kNorth, 30, 30);
                     f.profiles[3].x += 10;
                     return dem::file(f, false);
                   },
                   "profile 4: its x 400090 is not whole cells of 30 from the other profiles'"},
        DamageCase{{"more profiles than its A record counts"},
                   [] {
                     std::string bytes = dem::file(
                         dem::from_grid(sdts::Grid(20, 5, 100), kWest, kNorth, 30, 30), false);
                     bytes.replace(858, 6, "     4");
                     return bytes;
                   },
                   "more profiles than the 4 its A record counts (profile 5 follows)"},
        DamageCase{{"UTM coordinates in arc-seconds"},
                   [] {
                     dem::File f = dem::from_grid(sdts::Grid(20, 5, 100), kWest, kNorth, 30, 30);
                     f.ground_unit = 3;
                     return dem::file(f, false);
                   },
                   "ground coordinates in unit 3, not feet (1) or metres (2) as a planimetric "
                   "DEM's are"},
        DamageCase{{"a profile that is not a B record"},
                   [] {
                     std::string bytes = small_dem();
                     bytes.replace(1024, 12, "ELEVATIONS  ");
                     return bytes;
                   },
                   "profile 1: not a DEM profile record (B record)"}),
    CaseName());

// A number the scene declares, as `#declare NAME = VALUE;`.
std::string declared(const std::string& scene, const std::string& name) {
  const std::string declaration = "#declare " + name + " = ";
  const std::size_t at = scene.find(declaration);
  if (at == std::string::npos)
    return "";
  const std::size_t from = at + declaration.size();
  return scene.substr(from, scene.find(';', from) - from);
}

// The scene of a UTM DEM has its cells' size and its place from the A
// record and the profiles: the south-west cell of the rectangle.
TEST(DemScene, IsPlacedByItsProfiles) {
  TempDir dir;
  dem::File file = dem::from_grid(land(), kWest, kNorth, 30, 30);
  file.datum = 1;
  dir.write("q.dem", dem::file(file, false));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--scene", "q.pov", "q.dem"}, "", 30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string scene = dir.read("q.pov");
  double west = 1e300, south = 1e300;
  for (const dem::Profile& p : file.profiles) {
    west = std::min(west, p.x);
    south = std::min(south, p.y);
  }
  EXPECT_EQ(declared(scene, "TerrainCellX"), "30");
  EXPECT_EQ(declared(scene, "TerrainZone"), "\"13\"");
  EXPECT_NE(scene.find("datum NAD27"), std::string::npos);
  EXPECT_EQ(std::stod(declared(scene, "TerrainEasting")), west);
  EXPECT_EQ(std::stod(declared(scene, "TerrainNorthing")), south);
}

// A 1-degree DEM's cells are 3 arc-seconds of latitude and longitude: its
// scene takes them in metres at its middle latitude and declares where its
// south-west cell lies.
TEST(DemScene, OfAGeographicDemIsAtTrueProportions) {
  TempDir dir;
  // 40 to 40.1 degrees north, from 106 degrees west.
  dem::File file = dem::from_grid(sdts::Grid(121, 121, 1500), -106 * 3600.0, 40.1 * 3600, 3, 3);
  file.system = 0;
  file.zone = 0;
  file.ground_unit = 3;
  dir.write("g.dem", dem::file(file, false));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--scene", "g.pov", "g.dem"}, "", 30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string scene = dir.read("g.pov");
  const double x = std::stod(declared(scene, "TerrainCellX"));
  const double y = std::stod(declared(scene, "TerrainCellY"));
  // 3 arc-seconds of latitude are some 92.5 m; of longitude, at 40 N, 0.7685 as much (the
  // cosine of the latitude, on the ellipsoid's wider curve east-west).
  EXPECT_NEAR(y, 92.51, 0.05);
  EXPECT_NEAR(x / y, 0.7685, 0.0005);
  EXPECT_NEAR(std::stod(declared(scene, "TerrainLatitude")), 40, 1e-6);
  EXPECT_NE(scene.find("TerrainLatitude = 40.000000;  // north, NAD83\n"), std::string::npos);
  EXPECT_NEAR(std::stod(declared(scene, "TerrainLongitude")), -106, 1e-6);
}

// Two UTM DEMs side by side, cut from one quad, are its image as a mosaic.
TEST(DemMosaic, OfTwoNeighboursIsTheImageOfTheWhole) {
  const sdts::Grid& whole = land();
  sdts::Grid west(whole.rows, 120), east(whole.rows, whole.cols - 120);
  for (int i = 0; i < whole.rows; ++i)
    for (int j = 0; j < whole.cols; ++j)
      (j < 120 ? west.at(i, j) : east.at(i, j - 120)) = whole.at(i, j);
  TempDir dir;
  dir.write("w.dem", dem::file(dem::from_grid(west, kWest, kNorth, 30, 30), false));
  dir.write("e.dem.gz",
            gzip_file(dem::file(dem::from_grid(east, kWest + 120 * 30, kNorth, 30, 30), true)));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--mosaic", "m.tga", "e.dem.gz", "w.dem"}, "", 30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const sdts::Grid quad = bounded(whole);
  EXPECT_TRUE(dir.read("m.tga") ==
              dialogue_image(sdts::ldef_module(quad.rows, quad.cols),
                             sdts::cel0_module(quad, sdts::Layout::reused_leader)));
}

// Two 1-degree DEMs side by side share their edge profile, as neighbours
// do: their mosaic is the image of the whole, placed by its south-west cell.
TEST(DemMosaic, OfTwoGeographicNeighboursIsTheImageOfTheWhole) {
  sdts::Grid whole(121, 121);
  for (int i = 0; i < whole.rows; ++i)
    for (int j = 0; j < whole.cols; ++j)
      whole.at(i, j) = static_cast<std::int16_t>(1200 + (i * 37 + j * 11) % 800);
  sdts::Grid west(121, 61), east(121, 61);
  for (int i = 0; i < whole.rows; ++i)
    for (int j = 0; j < 61; ++j) {
      west.at(i, j) = whole.at(i, j);
      east.at(i, j) = whole.at(i, j + 60);
    }
  auto geographic = [](const sdts::Grid& grid, double west_seconds) {
    dem::File file = dem::from_grid(grid, west_seconds, 40.1 * 3600, 3, 3);
    file.system = 0;
    file.zone = 0;
    file.ground_unit = 3;
    return dem::file(file, true);
  };
  TempDir dir;
  dir.write("w.dem", geographic(west, -106 * 3600.0));
  dir.write("e.dem", geographic(east, -106 * 3600.0 + 180));
  const RunResult run = run_process(
      dir.path(), {KALVERON_EXE, "--mosaic", "m.tga", "--scene", "m.pov", "e.dem", "w.dem"}, "",
      30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(dir.read("m.tga") ==
              dialogue_image(sdts::ldef_module(whole.rows, whole.cols),
                             sdts::cel0_module(whole, sdts::Layout::reused_leader)));
  const std::string scene = dir.read("m.pov");
  EXPECT_NEAR(std::stod(declared(scene, "TerrainLatitude")), 40, 1e-6);
  EXPECT_NEAR(std::stod(declared(scene, "TerrainLongitude")), -106, 1e-6);
}

// A UTM DEM beside an SDTS transfer of the same zone and datum: one
// landscape, the image of the quad they were cut from.
TEST(DemMosaic, BesideAnSdtsTransferIsTheImageOfTheWhole) {
  const sdts::Grid& whole = land();
  int last = 0;  // the easternmost column with a valid cell
  for (int i = 0; i < whole.rows; ++i)
    for (int j = 0; j < whole.cols; ++j)
      if (whole.at(i, j) != sdts::kVoid)
        last = std::max(last, j);
  sdts::Grid west(whole.rows, 120), east(whole.rows, whole.cols - 120),
      expected(whole.rows, last + 1);
  for (int i = 0; i < whole.rows; ++i)
    for (int j = 0; j < whole.cols; ++j) {
      (j < 120 ? west.at(i, j) : east.at(i, j - 120)) = whole.at(i, j);
      if (j <= last)
        expected.at(i, j) = whole.at(i, j);
    }
  // The transfer's datum as its XREF module codes it (NAX) or by its name
  // (NAD27), the DEM's by the A record's number.
  for (const auto& [xref_datum, dem_datum] :
       std::vector<std::pair<std::string, int>>{{"NAX", 4}, {"NAD27", 1}}) {
    TempDir dir;
    ASSERT_TRUE(dir.make_folder("7018"));
    sdts::Place place;
    place.easting = static_cast<long>(kWest);
    place.northing = static_cast<long>(kNorth);
    place.zone = 13;
    place.datum = xref_datum;
    ASSERT_TRUE(sdts::write_placed_transfer(dir.file("7018/7018"), west.rows, west.cols,
                                            sdts::cel0_module(west, sdts::Layout::reused_leader),
                                            30, "METERS", place));
    dem::File beside = dem::from_grid(east, kWest + 120 * 30, kNorth, 30, 30);
    beside.datum = dem_datum;
    dir.write("e.dem", dem::file(beside, false));
    const RunResult run =
        run_process(dir.path(), {KALVERON_EXE, "--mosaic", "m.tga", "7018", "e.dem"}, "", 30000);
    ASSERT_EQ(run.exit_status, 0) << xref_datum << ": " << run.err;
    EXPECT_TRUE(dir.read("m.tga") ==
                dialogue_image(sdts::ldef_module(expected.rows, expected.cols),
                               sdts::cel0_module(expected, sdts::Layout::reused_leader)))
        << xref_datum;
  }
}

struct RefusedMosaicCase : NamedCase {
  std::function<void(dem::File&)> second;  // how the second DEM differs from the first
  std::string err;
};

class RefusedDemMosaic : public ::testing::TestWithParam<RefusedMosaicCase> {};

// The DEM's profiles one column of `dx` apart, as its resolution says.
void space_profiles(dem::File& f, double dx) {
  f.dx = dx;
  for (std::size_t k = 0; k < f.profiles.size(); ++k)
    f.profiles[k].x = f.profiles[0].x + static_cast<double>(k) * dx;
}

TEST_P(RefusedDemMosaic, NamesTheMismatchAndWritesNothing) {
  const RefusedMosaicCase& c = GetParam();
  dem::File first = dem::from_grid(sdts::Grid(20, 20, 1500), kWest, kNorth, 30, 30);
  dem::File second = dem::from_grid(sdts::Grid(20, 20, 1600), kWest + 19 * 30, kNorth, 30, 30);
  c.second(second);
  TempDir dir;
  dir.write("a.dem", dem::file(first, false));
  dir.write("b.dem", dem::file(second, false));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--mosaic", "m.tga", "a.dem", "b.dem"}, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: a.dem and b.dem: " + c.err + "\n");
  EXPECT_FALSE(dir.exists("m.tga"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedDemMosaic,
    ::testing::Values(
        RefusedMosaicCase{{"another zone"},
                          [](dem::File& f) { f.zone = 12; },
                          "UTM zone 13 NAD83 and zone 12 NAD83; a mosaic lies in one"},
        RefusedMosaicCase{{"another datum"},
                          [](dem::File& f) { f.datum = 1; },
                          "UTM zone 13 NAD83 and zone 13 NAD27; a mosaic lies in one"},
        RefusedMosaicCase{{"another cell size"},
                          [](dem::File& f) {
                            space_profiles(f, 10);
                            f.dy = 10;
                          },
                          "cells of 30 x 30 m and of 10 x 10 m; a mosaic has one size"},
        RefusedMosaicCase{{"feet beside metres"},
                          [](dem::File& f) { f.elevation_unit = 1; },
                          "elevations in METERS and in FEET"},
        RefusedMosaicCase{{"not whole cells apart"},
                          [](dem::File& f) {
                            for (dem::Profile& p : f.profiles)
                              p.x += 7;
                          },
                          "577 m east and 0 m north of each other, not whole cells apart"},
        RefusedMosaicCase{{"geographic beside UTM"},
                          [](dem::File& f) {
                            f.system = 0;
                            f.ground_unit = 3;
                            space_profiles(f, 3);
                            f.dy = 3;
                          },
                          "a quad in UTM and one in latitude and longitude; a mosaic lies in "
                          "one"}),
    CaseName());

// A DEM shipped in a gzipped tar archive is read from memory, in the single
// form and in a batch, its image named after the archive.
TEST(DemArchive, IsReadAsTheDemItHolds) {
  TempDir dir;
  dir.write("lakeview.tar.gz",
            sdts::gzipped(sdts::tar_archive(
                {{"lakeview/readme.txt", "a quad"}, {"lakeview/lakeview.dem", small_dem()}})));
  const sdts::Grid quad = bounded(land());
  const std::string expected = dialogue_image(sdts::ldef_module(quad.rows, quad.cols),
                                              sdts::cel0_module(quad, sdts::Layout::reused_leader));
  for (const auto& [words, image] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"lakeview.tar.gz"}, "lakeview.tga"},
           {{"--output-dir", "out", "lakeview.tar.gz"}, "out/lakeview.tga"}}) {
    std::vector<std::string> argv = {KALVERON_EXE};
    argv.insert(argv.end(), words.begin(), words.end());
    const RunResult run = run_process(dir.path(), argv, "", 30000);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(dir.read(image) == expected) << image;
  }
}

// An archive of two DEMs is refused, naming them: an archive gives one image.
TEST(DemArchive, OfTwoDemsIsRefusedNamingThem) {
  TempDir dir;
  dir.write("two.tar.gz",
            sdts::gzipped(sdts::tar_archive({{"a.dem", small_dem()}, {"b.dem", small_dem()}})));
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, "two.tar.gz"}, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: two.tar.gz: holds 2 USGS DEMs (a.dem, b.dem); an archive of one "
                     "DEM is converted\n");
  EXPECT_FALSE(dir.exists("two.tga"));
}

struct ShownVoidCase : NamedCase {
  std::function<void(sdts::Grid&, dem::File&)> made;  // the DEM of the grid, and the grid drawn
  std::string err;                                    // after "kalveron: q.dem: "
};

class DemShownVoid : public ::testing::TestWithParam<ShownVoidCase> {};

// What a DEM gives that an image cannot show is void in it and said: exit
// status 1, the image the dialogue draws of the grid with those cells void.
TEST_P(DemShownVoid, IsSaidAndTheImageWritten) {
  sdts::Grid grid(20, 5);
  for (int i = 0; i < grid.rows; ++i)
    for (int j = 0; j < grid.cols; ++j)
      grid.at(i, j) = static_cast<std::int16_t>(100 + 7 * i + 3 * j);
  dem::File file;
  GetParam().made(grid, file);
  TempDir dir;
  dir.write("q.dem", dem::file(file, false));
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, "q.dem"}, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: q.dem: " + GetParam().err + "\n");
  EXPECT_TRUE(dir.read("q.tga") ==
              dialogue_image(sdts::ldef_module(grid.rows, grid.cols),
                             sdts::cel0_module(grid, sdts::Layout::reused_leader)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DemShownVoid,
    ::testing::Values(ShownVoidCase{{"a column without a profile"},
                                    [](sdts::Grid& grid, dem::File& file) {
                                      file = dem::from_grid(grid, kWest, kNorth, 30, 30);
                                      file.profiles.erase(file.profiles.begin() + 2);
                                      for (int i = 0; i < grid.rows; ++i)
                                        grid.at(i, 2) = sdts::kVoid;
                                    },
                                    "1 column between its profiles holds none; it is void"},
                      ShownVoidCase{
                          {"elevations below -1000 feet"},
                          [](sdts::Grid& grid, dem::File& file) {
                            grid.at(3, 3) = -1300;
                            grid.at(4, 1) = -32766;
                            grid.at(5, 2) = -1000;
                            file = dem::from_grid(grid, kWest, kNorth, 30, 30);
                            file.elevation_unit = 1;
                            grid.at(5, 2) = sdts::kVoid;  // a DEM's -1000 is void, as a float one
                          },
                          "3 elevations at or below -1000 feet, which the image holds as void"}),
    CaseName());

// A DEM named otherwise (as a text file, with no extension, gzipped as .gz)
// is told by its A record, in the single form and in a batch, its image named after
// it; a text file that is none is still no transfer.
TEST(DemByItsContents, IsReadAsTheDemItIs) {
  TempDir dir;
  dir.write("lakeview.txt", small_dem());
  dir.write("lakeview", dem::file(dem::from_grid(land(), kWest, kNorth, 30, 30), true));
  dir.write("lakeview.gz", gzip_file(small_dem()));
  dir.write("notes.txt", std::string(2048, 'x'));
  const sdts::Grid quad = bounded(land());
  const std::string expected = dialogue_image(sdts::ldef_module(quad.rows, quad.cols),
                                              sdts::cel0_module(quad, sdts::Layout::reused_leader));
  for (const auto& [words, image] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"lakeview.txt"}, "lakeview.tga"},
           {{"lakeview", "q.tga"}, "q.tga"},
           {{"lakeview.gz", "z.tga"}, "z.tga"},
           {{"--output-dir", "out", "lakeview"}, "out/lakeview.tga"}}) {
    std::vector<std::string> argv = {KALVERON_EXE};
    argv.insert(argv.end(), words.begin(), words.end());
    const RunResult run = run_process(dir.path(), argv, "", 30000);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(dir.read(image) == expected) << image;
  }
  const RunResult none = run_process(dir.path(), {KALVERON_EXE, "notes.txt"}, "", 30000);
  EXPECT_EQ(none.exit_status, 1);
  EXPECT_EQ(none.err.find("kalveron: notes.txt: not a catalog/directory module"), 0u) << none.err;
  EXPECT_FALSE(dir.exists("notes.tga"));
}

// One batch of a DEM, an SRTM tile and an SDTS transfer gives each its image,
// named after its file or folder.
TEST(MixedBatch, GivesEachKindItsImage) {
  TempDir dir;
  dir.write("lakeview.dem.gz", gzip_file(small_dem()));
  sdts::Grid tile(1201, 1201, 2000);
  tile.at(7, 9) = 2100;
  std::string hgt;
  for (std::int16_t cell : tile.cells) {
    hgt += static_cast<char>((static_cast<std::uint16_t>(cell) >> 8) & 0xFF);
    hgt += static_cast<char>(cell & 0xFF);
  }
  dir.write("N39W106.hgt", hgt);
  ASSERT_TRUE(dir.make_folder("7018"));
  const sdts::Grid quad = bounded(land());
  dir.write("7018/7018LDEF.DDF", sdts::ldef_module(quad.rows, quad.cols));
  dir.write("7018/7018CEL0.DDF", sdts::cel0_module(quad, sdts::Layout::reused_leader));
  const RunResult run = run_process(
      dir.path(), {KALVERON_EXE, "--output-dir", "out", "lakeview.dem.gz", "N39W106.hgt", "7018"},
      "", 30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("3 images written, 0 transfers failed"), std::string::npos) << run.out;
  const std::string quad_image =
      dialogue_image(sdts::ldef_module(quad.rows, quad.cols),
                     sdts::cel0_module(quad, sdts::Layout::reused_leader));
  EXPECT_TRUE(dir.read("out/lakeview.tga") == quad_image);
  EXPECT_TRUE(dir.read("out/7018.tga") == quad_image);
  EXPECT_TRUE(dir.read("out/N39W106.tga") ==
              dialogue_image(sdts::ldef_module(1201, 1201),
                             sdts::cel0_module(tile, sdts::Layout::reused_leader)));
}

#ifndef _WIN32
// GDAL's reader of USGS DEMs gives the grid ours gives, cell for cell at the
// same coordinates, for whole and for decimetre elevations.
TEST(GdalReading, AgreesWithTheDemsElevations) {
  const std::string translate = program_on_path("gdal_translate");
  if (translate.empty())
    GTEST_SKIP() << "no gdal_translate on PATH: GDAL's reading is not compared";
  for (const double dz : {1.0, 0.1}) {
    TempDir dir;
    dem::File file = dem::from_grid(land(), kWest, kNorth, 30, 30);
    file.dz = dz;
    dir.write("q.dem", dem::file(file, true));
    const RunResult run =
        run_process(dir.path(), {translate, "-q", "-of", "AAIGrid", "q.dem", "q.asc"}, "");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    usgs_dem::Dem ours;
    std::string why;
    ASSERT_TRUE(usgs_dem::read(dir.file("q.dem"), ours, why)) << why;
    std::istringstream asc(dir.read("q.asc"));
    std::string key;
    int ncols = 0, nrows = 0;
    double x = 0, y = 0, cell = 0, nodata = 0;
    asc >> key >> ncols >> key >> nrows >> key >> x >> key >> y >> key >> cell >> key >> nodata;
    ASSERT_EQ(key, "NODATA_value");
    ASSERT_EQ(cell, 30);
    // Our top-left cell in GDAL's grid.
    const long row0 = std::lround((y + nrows * cell - cell / 2 - ours.north) / cell);
    const long col0 = std::lround((ours.west - (x + cell / 2)) / cell);
    long wrong = 0, outside = 0;
    for (int i = 0; i < nrows; ++i)
      for (int j = 0; j < ncols; ++j) {
        double value = 0;
        ASSERT_TRUE(static_cast<bool>(asc >> value)) << i << " " << j;
        const long r = i - row0, c = j - col0;
        const bool ours_has = r >= 0 && r < ours.rows && c >= 0 && c < ours.cols;
        const float mine = ours_has ? ours.row(static_cast<int>(r))[c] : NAN;
        if (value == nodata)
          wrong += !std::isnan(mine);
        else if (!ours_has)
          ++outside;
        else
          wrong += !(std::fabs(value - mine) < 1e-3);
      }
    EXPECT_EQ(outside, 0) << dz;
    EXPECT_EQ(wrong, 0) << dz;
  }
}
#endif

// An image named as the archive its DEM comes in would replace it: refused.
TEST(DemArchive, AsItsOwnImageIsRefusedAndKept) {
  TempDir dir;
  const std::string archive =
      sdts::gzipped(sdts::tar_archive({{"lakeview/lakeview.dem", small_dem()}}));
  dir.write("lakeview.tar.gz", archive);
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "lakeview.tar.gz", "lakeview.tar.gz"}, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("lakeview.tar.gz"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("would replace"), std::string::npos) << run.err;
  EXPECT_TRUE(dir.read("lakeview.tar.gz") == archive);
}

// A file named otherwise is a DEM where its first 1024 bytes are an A
// record: a planimetric system of 0, 1 or 2, four sides, a resolution above
// 0; nothing shorter is one.
TEST(DemByItsContents, IsToldByTheARecordsFields) {
  TempDir dir;
  const std::string dem = small_dem();
  // A field of the A record, columns [first, first + width) counted from 1,
  // set to `text` right-aligned.
  const auto with = [&](std::size_t first, std::size_t width, const std::string& text) {
    std::string changed = dem;
    changed.replace(first - 1, width, std::string(width - text.size(), ' ') + text);
    return changed;
  };
  const struct {
    const char* name;
    std::string bytes;
    bool is_dem;
  } cases[] = {
      {"as.written", dem, true},
      {"system0", with(157, 6, "0"), true},
      {"system2", with(157, 6, "2"), true},
      {"system3", with(157, 6, "3"), false},
      {"sides5", with(541, 6, "5"), false},
      {"dx0", with(817, 12, "0.0"), false},
      {"cut", dem.substr(0, 1000), false},
  };
  for (const auto& c : cases) {
    dir.write(c.name, c.bytes);
    EXPECT_EQ(usgs_dem::is_dem(dir.file(c.name)), c.is_dem) << c.name;
  }
}

}  // namespace
