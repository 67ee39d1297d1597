// USGS native DEMs read from memory: files of every shape the DEM writer
// writes read to the grid they were written from, damaged files refused
// with their reason, and GDAL's reading of the same files, where GDAL is
// installed, equal to ours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dem_writer.h"
#include "extensions/inputs/usgs_dem.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// The grids the fixtures are written from.
enum class Terrain {
  quad_30m,      // quad_terrain: whole metres, void on all four sides
  quad_30m_ft,   // the same in whole feet
  quad_10m,      // quad_terrain_10m in decimetres
  geographic_3,  // synthetic_terrain, void wedges along west and east
};

struct Fixture : NamedCase {
  Terrain terrain;
  dem_writer::Shape shape;
};

dem_writer::Shape shape(std::function<void(dem_writer::Shape&)> change) {
  dem_writer::Shape shape;
  change(shape);
  return shape;
}

sdts::Grid whole_grid(Terrain terrain) {
  if (terrain == Terrain::geographic_3)
    return sdts::synthetic_terrain(330, 41, 5);
  sdts::Grid grid = sdts::quad_terrain(340, 300, 7, terrain == Terrain::quad_30m);
  if (terrain == Terrain::quad_30m_ft)
    for (std::int16_t& cell : grid.cells)
      if (cell != sdts::kVoid)
        cell = static_cast<std::int16_t>(std::lround(cell / 0.3048));
  return grid;
}

// A 10 m quad's elevations in whole decimetres, as a file of z resolution
// 0.1 holds them.
sdts::FloatGrid decimetre_grid() {
  sdts::FloatGrid grid = sdts::quad_terrain_10m(360, 320, 11, false);
  for (float& cell : grid.cells)
    if (cell != sdts::kFloatVoid)
      cell = static_cast<float>(static_cast<double>(std::lround(cell * 10.0)) / 10.0);
  return grid;
}

std::string file_of(const Fixture& fixture) {
  return fixture.terrain == Terrain::quad_10m
             ? dem_writer::dem_file(decimetre_grid(), fixture.shape)
             : dem_writer::dem_file(whole_grid(fixture.terrain), fixture.shape);
}

// The cells the file holds, as floats (void -32767), and the row of the
// written grid that is its first.
std::vector<float> true_cells(const Fixture& fixture, int& rows, int& first_row) {
  std::vector<float> cells;
  if (fixture.terrain == Terrain::quad_10m) {
    const sdts::FloatGrid held = dem_writer::profiled(decimetre_grid(), fixture.shape, &first_row);
    rows = held.rows;
    cells = held.cells;
  } else {
    const sdts::Grid held =
        dem_writer::profiled(whole_grid(fixture.terrain), fixture.shape, &first_row);
    rows = held.rows;
    cells.assign(held.cells.begin(), held.cells.end());
  }
  return cells;
}

std::vector<float> cells_of(const usgs_dem::Quad& quad) {
  return quad.is_whole ? std::vector<float>(quad.whole.begin(), quad.whole.end()) : quad.fractional;
}

const Fixture kFixtures[] = {
    {{"30 m quad in metres"}, Terrain::quad_30m, {}},
    {{"30 m quad in feet with line ends and a C record on NAD83"},
     Terrain::quad_30m_ft,
     shape([](dem_writer::Shape& s) {
       s.feet = s.line_ends = s.c_record = true;
       s.datum_code = 4;
       s.zone = 13;
     })},
    {{"30 m quad in decimetres from a datum of 0"},
     Terrain::quad_30m,
     shape([](dem_writer::Shape& s) {
       s.z_resolution = 0.1;
       s.profile_datums = false;
     })},
    {{"10 m quad in decimetres with a C record"},
     Terrain::quad_10m,
     shape([](dem_writer::Shape& s) {
       s.cell = 10;
       s.z_resolution = 0.1;
       s.c_record = true;
       s.west = 330010;
       s.north = 4400010;
     })},
    {{"10 m quad in decimetres with line ends"}, Terrain::quad_10m, shape([](dem_writer::Shape& s) {
       s.cell = 10;
       s.z_resolution = 0.1;
       s.line_ends = true;
     })},
    {{"30 m quad after an A record of 918 bytes"},
     Terrain::quad_30m,
     shape([](dem_writer::Shape& s) { s.a_record_bytes = 918; })},
    {{"30 m quad after an A record of 893 bytes"},
     Terrain::quad_30m_ft,
     shape([](dem_writer::Shape& s) {
       s.a_record_bytes = 893;
       s.datum_code = 4;
     })},
    {{"30 m quad after an A record of 864 bytes with no datum"},
     Terrain::quad_30m,
     shape([](dem_writer::Shape& s) {
       s.a_record_bytes = 864;
       s.z_resolution = 0.1;
     })},
    {{"1 degree DEM of 3 arc seconds"}, Terrain::geographic_3, shape([](dem_writer::Shape& s) {
       s.geographic = true;
       s.cell = 3;
       s.datum_code = 3;
       s.west = -381600;               // 106 degrees west
       s.north = 39 * 3600 + 329 * 3;  // its south row at 39 degrees north
     })},
};

class DemFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(DemFixture, ReadsToTheTrueGrid) {
  const Fixture& fixture = GetParam();
  usgs_dem::Quad quad;
  std::string why;
  ASSERT_TRUE(usgs_dem::read(file_of(fixture), quad, why)) << why;
  int rows = 0, first_row = 0;
  const std::vector<float> cells = true_cells(fixture, rows, first_row);
  const std::vector<float> read = cells_of(quad);
  const dem_writer::Shape& shape = fixture.shape;
  EXPECT_EQ(quad.rows, rows);
  EXPECT_EQ(quad.cols, static_cast<int>(cells.size()) / rows);
  EXPECT_EQ(read, cells);
  EXPECT_EQ(quad.is_whole, shape.z_resolution == 1);
  EXPECT_EQ(quad.is_whole ? quad.fractional.size() : quad.whole.size(), 0u);
  EXPECT_EQ(quad.west, shape.west);
  EXPECT_EQ(quad.north, shape.north - first_row * shape.cell);
  EXPECT_EQ(quad.cell_x, shape.cell);
  EXPECT_EQ(quad.cell_y, shape.cell);
  EXPECT_EQ(quad.z_resolution, shape.z_resolution);
  EXPECT_EQ(quad.system, shape.geographic ? usgs_dem::System::geographic : usgs_dem::System::utm);
  EXPECT_EQ(quad.ground_unit,
            shape.geographic ? usgs_dem::GroundUnit::arc_seconds : usgs_dem::GroundUnit::metres);
  EXPECT_EQ(quad.zone, shape.geographic ? 0 : shape.zone);
  // The shortest A record has no datum.
  const int datum_code = shape.a_record_bytes > 892 ? shape.datum_code : 0;
  EXPECT_EQ(quad.datum_code, datum_code);
  EXPECT_EQ(quad.datum, datum_code == 4   ? usgs_dem::Datum::nad83
                        : datum_code == 3 ? usgs_dem::Datum::wgs84
                        : datum_code == 1 ? usgs_dem::Datum::nad27
                                          : usgs_dem::Datum::not_given);
  EXPECT_EQ(quad.elevation_unit,
            shape.feet ? usgs_dem::ElevationUnit::feet : usgs_dem::ElevationUnit::metres);
}

TEST_P(DemFixture, GzippedReadsAsPlain) {
  const std::string file = file_of(GetParam());
  usgs_dem::Quad plain, inflated;
  std::string why;
  ASSERT_TRUE(usgs_dem::read_maybe_gzipped(file, plain, why)) << why;
  ASSERT_TRUE(usgs_dem::read_maybe_gzipped(sdts::gzipped(file), inflated, why)) << why;
  EXPECT_EQ(cells_of(inflated), cells_of(plain));
  EXPECT_TRUE(usgs_dem::looks_like_dem(file));
}

// A grid as GDAL writes it in its ASCII grid form: the size, the centre of
// the north-west cell, the cell size, and the cells row by row.
struct AsciiGrid {
  int rows = 0, cols = 0;
  double west = 0, north = 0, cell = 0;
  std::vector<float> cells;
};

bool parse_ascii_grid(const std::string& text, AsciiGrid& grid) {
  std::istringstream in(text);
  double xll = 0, yll = 0, nodata = -32767;
  bool centre = false;
  std::string key;
  while (in >> key) {
    if (key == "ncols")
      in >> grid.cols;
    else if (key == "nrows")
      in >> grid.rows;
    else if (key == "xllcorner" || key == "xllcenter")
      in >> xll, centre = key == "xllcenter";
    else if (key == "yllcorner" || key == "yllcenter")
      in >> yll;
    else if (key == "cellsize" || key == "dx")
      in >> grid.cell;
    else if (key == "dy")
      in >> key;
    else if (key == "NODATA_value")
      in >> nodata;
    else {
      grid.cells.push_back(std::strtof(key.c_str(), nullptr));
      break;
    }
  }
  float value;
  while (in >> value)
    grid.cells.push_back(value);
  for (float& cell : grid.cells)
    if (cell == nodata)
      cell = usgs_dem::kFloatVoid;
  const double half = centre ? 0 : grid.cell / 2;
  grid.west = xll + half;
  grid.north = yll + half + (grid.rows - 1) * grid.cell;
  return grid.rows > 0 && grid.cols > 0 &&
         grid.cells.size() == static_cast<std::size_t>(grid.rows) * grid.cols;
}

// GDAL's reading of the file, its cells placed by its georeference against
// ours: equal where both rectangles hold a cell, void where one alone does.
TEST_P(DemFixture, GdalReadsTheSameGrid) {
  const std::string gdal_translate = program_on_path("gdal_translate");
  if (gdal_translate.empty())
    GTEST_SKIP() << "no gdal_translate on PATH: GDAL's reading of the DEMs is not compared";
  const Fixture& fixture = GetParam();
  TempDir dir;
  dir.write("quad.dem", file_of(fixture));
  const RunResult run = run_process(dir.path(),
                                    {gdal_translate, "-q", "-of", "AAIGrid", "-co",
                                     "SIGNIFICANT_DIGITS=9", "quad.dem", "quad.asc"},
                                    "", 60000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  AsciiGrid gdal;
  ASSERT_TRUE(parse_ascii_grid(dir.read("quad.asc"), gdal));

  usgs_dem::Quad quad;
  std::string why;
  ASSERT_TRUE(usgs_dem::read(file_of(fixture), quad, why)) << why;
  const std::vector<float> ours = cells_of(quad);
  // GDAL gives geographic coordinates in degrees.
  const double scale = fixture.shape.geographic ? 3600 : 1;
  const double cell = quad.cell_x;
  const long down = std::lround((gdal.north * scale - quad.north) / cell);
  const long right = std::lround((quad.west - gdal.west * scale) / cell);
  EXPECT_NEAR(gdal.cell * scale, cell, 1e-6 * cell);
  RecordProperty("gdal_rows_above_ours", static_cast<int>(down));
  RecordProperty("gdal_rows_below_ours", static_cast<int>(gdal.rows - quad.rows - down));
  RecordProperty("gdal_cols_west_of_ours", static_cast<int>(right));
  long unequal = 0, valid_outside = 0, both = 0;
  for (long row = std::min(0L, -down); row < std::max<long>(quad.rows, gdal.rows - down); ++row)
    for (long col = std::min(0L, -right); col < std::max<long>(quad.cols, gdal.cols - right);
         ++col) {
      const bool in_ours = row >= 0 && row < quad.rows && col >= 0 && col < quad.cols;
      const long gdal_row = row + down, gdal_col = col + right;
      const bool in_gdal =
          gdal_row >= 0 && gdal_row < gdal.rows && gdal_col >= 0 && gdal_col < gdal.cols;
      const float our_cell =
          in_ours ? ours[static_cast<std::size_t>(row * quad.cols + col)] : usgs_dem::kFloatVoid;
      const float gdal_cell =
          in_gdal ? gdal.cells[static_cast<std::size_t>(gdal_row * gdal.cols + gdal_col)]
                  : usgs_dem::kFloatVoid;
      if (in_ours && in_gdal)
        ++both;
      else if (our_cell != usgs_dem::kFloatVoid || gdal_cell != usgs_dem::kFloatVoid)
        ++valid_outside;
      unequal += our_cell != gdal_cell;
    }
  EXPECT_EQ(unequal, 0);
  EXPECT_EQ(valid_outside, 0);
  EXPECT_GT(both, 0);
}

INSTANTIATE_TEST_SUITE_P(UsgsDem, DemFixture, ::testing::ValuesIn(kFixtures), CaseName());

// Damaged files, each made from a sound 1-degree DEM of 12 profiles of 200
// elevations: each profile two blocks, profile k starting at 1024 + (k - 1)
// * 2048.
struct Damage : NamedCase {
  std::function<void(std::string&)> damage;
  const char* reason;
};

std::string sound_dem() {
  dem_writer::Shape shape;
  shape.geographic = true;
  shape.cell = 3;
  shape.west = -381600;
  shape.north = 140400 + 199 * 3;
  return dem_writer::dem_file(sdts::synthetic_terrain(200, 12, 3), shape);
}

std::size_t profile_at(int k) {
  return 1024 + static_cast<std::size_t>(k - 1) * 2048;
}

std::function<void(std::string&)> put(std::size_t at, std::string text) {
  return [at, text](std::string& file) { file.replace(at, text.size(), text); };
}

std::function<void(std::string&)> cut(std::size_t size) {
  return [size](std::string& file) { file.resize(size); };
}

const Damage kDamages[] = {
    {{"empty file"}, cut(0), "a truncated A record"},
    {{"A record cut short"}, cut(700), "a truncated A record"},
    {{"file ending after its A record"}, cut(1024), "a truncated profile"},
    {{"profile cut in its second block"},
     cut(profile_at(3) + 1024 + 300),
     "a truncated profile: profile 3"},
    {{"profile cut in its header"}, cut(profile_at(5) + 100), "a truncated profile: profile 5"},
    {{"profile count of zero"}, put(858, "     0"), "a profile count that does not fit"},
    {{"profile count beyond 32767"}, put(858, " 40000"), "a profile count that does not fit"},
    {{"profile count beyond the profiles held"},
     put(858, "    13"),
     "a truncated profile: the file ends before profile 13"},
    {{"profile of no elevations"},
     put(profile_at(2) + 12, "     0"),
     "a profile count that does not fit: profile 2"},
    {{"B record numbered as another"},
     put(profile_at(2) + 6, "     5"),
     "not a DEM record: profile 2 is not a B record"},
    {{"text that is no DEM"},
     [](std::string& file) { file = std::string(3000, 'x'); },
     "not a DEM record"},
    {{"unknown planimetric system"}, put(156, "     7"), "not a DEM record"},
    {{"no B record after the A record"},
     put(1024, "     0     0"),
     "not a DEM record: no B record"},
    {{"non-number among the elevations"},
     put(profile_at(2) + 144 + 6, "  1x 4"),
     "a non-number among the elevations of profile 2"},
    {{"blank elevation"},
     put(profile_at(4) + 1024 + 12, "      "),
     "a non-number among the elevations of profile 4"},
    {{"non-number z resolution"},
     put(840, "        0.1Q"),
     "a non-number in the A record's z resolution"},
    {{"zero x resolution"}, put(816, "0.000000D+00"), "x resolution that is not above 0"},
    {{"non-number first northing"},
     put(profile_at(6) + 48, "                    abcd"),
     "a non-number in the header of profile 6"},
    {{"profile placed far north"},
     put(profile_at(2) + 48, "   0.146400000000000D+06"),
     "profiles placed too far apart"},
    {{"profile placed beyond 32767 rows north"},
     put(profile_at(2) + 48, "   0.100000000000000D+08"),
     "profiles placed over more than 32767 rows"},
    {{"profile placed west of the one before"},
     put(profile_at(2) + 24, "  -0.400000000000000D+06"),
     "a profile out of place: profile 2"},
    {{"elevation beyond 16 bits"},
     put(profile_at(3) + 144, " 99999"),
     "an elevation beyond 16 bits in profile 3"},
};

class DamagedDem : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDem, IsRefusedWithItsReason) {
  std::string file = sound_dem();
  GetParam().damage(file);
  usgs_dem::Quad quad;
  quad.rows = -1;
  std::string why;
  // The bytes alone, on the heap: a read past them is caught by the
  // sanitizers.
  const std::vector<char> bytes(file.begin(), file.end());
  EXPECT_FALSE(usgs_dem::read(std::string_view(bytes.data(), bytes.size()), quad, why));
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos);
  EXPECT_EQ(quad.rows, -1) << "the quad is left as it was";
}

INSTANTIATE_TEST_SUITE_P(UsgsDem, DamagedDem, ::testing::ValuesIn(kDamages), CaseName());

TEST(UsgsDem, SoundFileOfTheDamagedOnesReads) {
  usgs_dem::Quad quad;
  std::string why;
  ASSERT_TRUE(usgs_dem::read(sound_dem(), quad, why)) << why;
  EXPECT_EQ(quad.rows, 200);
  EXPECT_EQ(quad.cols, 12);
}

TEST(UsgsDem, CorruptGzipIsRefusedWithTheInflatersReason) {
  std::string gzip = sdts::gzipped(sound_dem());
  gzip.resize(gzip.size() / 2);
  usgs_dem::Quad quad;
  std::string why;
  EXPECT_FALSE(usgs_dem::read_maybe_gzipped(gzip, quad, why));
  EXPECT_NE(why, "");
}

}  // namespace
