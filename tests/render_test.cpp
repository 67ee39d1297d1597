// The sample quads through the real client: POV-Ray reads the TGA the
// converter writes and renders it, as the example landscape and as a
// top-down map of heights that is compared with the grid itself. The map
// must follow the elevations, and a TGA flipped, mirrored or with its height
// bytes swapped must not, so the comparison shows orientation and byte order
// as POV-Ray reads them.
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

#include "render_support.h"
#include "sdts_writer.h"

using namespace testing_support;

namespace {

// The samples in examples/, each a transfer in a folder of its own, and how
// they were made: quads shaped as real ones, the 30 m one with a lake.
struct Sample {
  const char* modules;  // path of the modules without "ldef.ddf", "cel0.ddf", ...
  int rows, cols;
  unsigned seed;
  bool ten_metre;
  int neighbour;  // -1: a quad of its own; 0, 1: the west, east quad of a pair; 2: the pair whole
  std::vector<std::string> made_by;  // make_dem's arguments

  sdts::Grid grid() const {
    if (neighbour < 0)
      return sdts::quad_terrain(rows, cols, seed, true);
    if (neighbour == 2)  // the terrain both quads of the pair were cut from
      return sdts::quad_terrain(rows, cols, seed, true);
    return sdts::neighbour_pair(rows, cols, seed, true)[neighbour].grid;
  }
  // The elevations the sample was written from, row by row; NaN for void.
  std::vector<double> elevations() const {
    std::vector<double> cells;
    if (ten_metre) {
      for (float v : sdts::quad_terrain_10m(rows, cols, seed, false).cells)
        cells.push_back(v > -1000 ? v : NAN);
    } else {
      for (std::int16_t v : grid().cells)
        cells.push_back(v > -1000 ? v : NAN);
    }
    return cells;
  }
};

void PrintTo(const Sample* sample, std::ostream* os) {
  *os << sample->modules;
}

const Sample kThirtyMetre = {"examples/7018/7018",
                             360,
                             280,
                             7018,
                             false,
                             0,
                             {"--transfer", "--lake", "--east", "examples/7019/7019", "360", "280",
                              "R", "examples/7018/7018", "7018"}};
// The mosaic of the pair of 30 m samples, which were cut from one terrain.
const Sample kPair = {"examples/7018+7019", 360, 2 * 280 - 20, 7018, false, 2, {}};
const Sample kTenMetre = {
    "examples/4010/4010",
    300,
    240,
    4010,
    true,
    -1,
    {"--10m", "--transfer", "--quad", "300", "240", "R", "examples/4010/4010", "4010"}};

// A sample converted in a folder of its own, the TGA named `tga`.
std::string convert_sample(const Sample& sample, const TempDir& dir, const std::string& tga) {
  dir.write("0000ldef.ddf", read_source(std::string(sample.modules) + "ldef.ddf"));
  dir.write("0000cel0.ddf", read_source(std::string(sample.modules) + "cel0.ddf"));
  const RunResult run = run_with_pipes(dir.path(), "0000ldef.ddf\n0000cel0.ddf\n" + tga + "\n");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return dir.read(tga);
}

// The samples are what the module writer makes with the commands the README
// gives for them.
TEST(Samples, AreTheModuleWritersTransfers) {
  TempDir dir;
  for (const char* folder : {"examples", "examples/7018", "examples/7019", "examples/4010"})
    ASSERT_TRUE(dir.make_folder(folder));
  for (const Sample& sample : {kThirtyMetre, kTenMetre}) {
    std::vector<std::string> command = {MAKE_DEM_EXE};
    command.insert(command.end(), sample.made_by.begin(), sample.made_by.end());
    ASSERT_EQ(run_process(dir.path(), command, "").exit_status, 0) << sample.modules;
  }
  for (const char* prefix : {"examples/7018/7018", "examples/7019/7019", "examples/4010/4010"}) {
    for (const char* module : {"ldef", "cel0", "iref", "ddsh", "catd", "rsdf", "xref"}) {
      const std::string file = std::string(prefix) + module + ".ddf";
      struct stat status;
      ASSERT_EQ(::stat(source_file(file).c_str(), &status) == 0, dir.exists(file)) << file;
      if (dir.exists(file)) {
        EXPECT_EQ(read_source(file), dir.read(file)) << file;
      }
    }
  }
}

TEST(Render, TheExampleSceneShowsALandscape) {
  TempDir dir;
  ASSERT_FALSE(convert_sample(kThirtyMetre, dir, "7018.tga").empty());
  dir.write("terrain.pov", read_source("examples/terrain.pov"));
  const RunResult run = render(dir, "terrain.pov", "landscape.png", 320, 180, false);
  ASSERT_EQ(run.exit_status, 0) << run.err;

  // Not blank: the picture holds both sky and a lit terrain of many shades.
  const Picture picture = read_png(dir.file("landscape.png"));
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 180);
  double sum = 0, squares = 0;
  for (double g : picture.grey) {
    sum += g;
    squares += g * g;
  }
  const double mean = sum / picture.grey.size();
  const double spread = std::sqrt(squares / picture.grey.size() - mean * mean);
  EXPECT_GT(spread, 0.05) << "mean grey " << mean;
}

// What goes wrong in a TGA that a reader cannot tell from its header.
enum class Fault { none, flipped, mirrored, bytes_swapped };

std::string with_fault(std::string tga, int rows, int cols, Fault fault) {
  auto pixel = [=](int row, int col) { return tga_layout::pixel_offset(rows, cols, row, col); };
  std::string out = tga;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const std::size_t to = pixel(row, col);
      switch (fault) {
      case Fault::none:
        break;
      case Fault::flipped:  // rows in the opposite order
        out.replace(to, 3, tga, pixel(rows - 1 - row, col), 3);
        break;
      case Fault::mirrored:  // each row from east to west
        out.replace(to, 3, tga, pixel(row, cols - 1 - col), 3);
        break;
      case Fault::bytes_swapped:  // high byte in green, low byte in red
        std::swap(out[to + 1], out[to + 2]);
        break;
      }
    }
  }
  return out;
}

// Pearson correlation of the rendered grey with the elevation, over the cells
// whose neighbours are all valid too (along the void border a pixel mixes
// the edge and the drop to height 0).
double correlation_with_grid(const Picture& picture, const Sample& sample) {
  const std::vector<double> elevation = sample.elevations();
  auto valid = [&](int row, int col) {
    return row >= 0 && row < sample.rows && col >= 0 && col < sample.cols &&
           !std::isnan(elevation[static_cast<std::size_t>(row) * sample.cols + col]);
  };
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int row = 0; row < sample.rows; ++row) {
    for (int col = 0; col < sample.cols; ++col) {
      bool inside = true;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
          inside = inside && valid(row + dr, col + dc);
      if (!inside)
        continue;
      const double x = elevation[static_cast<std::size_t>(row) * sample.cols + col];
      const double y = picture.at(row, col);
      n += 1;
      sx += x;
      sy += y;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
    }
  }
  const double cov = sxy - sx * sy / n;
  return cov / std::sqrt((sxx - sx * sx / n) * (syy - sy * sy / n));
}

struct MapCase : NamedCase {
  const Sample* sample;
  Fault fault;
  bool follows_the_grid;
};

class TopDownMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(TopDownMap, BrightnessFollowsElevationOnlyForTheTrueFile) {
  const Sample& sample = *GetParam().sample;
  TempDir dir;
  const std::string tga = convert_sample(sample, dir, "out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(sample.rows, sample.cols));
  dir.write("height.tga", with_fault(tga, sample.rows, sample.cols, GetParam().fault));
  dir.write("topdown.pov", read_source("tests/povray/topdown.pov"));
  const RunResult run = render(dir, "topdown.pov", "map.png", sample.cols, sample.rows, false);
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const Picture picture = read_png(dir.file("map.png"));
  ASSERT_EQ(picture.width, sample.cols);
  ASSERT_EQ(picture.height, sample.rows);
  const double r = correlation_with_grid(picture, sample);
  if (GetParam().follows_the_grid)
    EXPECT_GT(r, 0.99);
  else
    EXPECT_LT(r, 0.9);
  RecordProperty("correlation", std::to_string(r));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TopDownMap,
    ::testing::Values(MapCase{{"as written"}, &kThirtyMetre, Fault::none, true},
                      MapCase{{"flipped"}, &kThirtyMetre, Fault::flipped, false},
                      MapCase{{"mirrored"}, &kThirtyMetre, Fault::mirrored, false},
                      MapCase{{"bytes swapped"}, &kThirtyMetre, Fault::bytes_swapped, false},
                      MapCase{{"10 m as written"}, &kTenMetre, Fault::none, true},
                      MapCase{{"10 m flipped"}, &kTenMetre, Fault::flipped, false},
                      MapCase{{"10 m bytes swapped"}, &kTenMetre, Fault::bytes_swapped, false}),
    CaseName());

// --- The scene the converter writes -------------------------------------------

class GeneratedScene : public ::testing::TestWithParam<const Sample*> {
protected:
  // Converts the sample's folder, or the pair as one mosaic, with --scene
  // into the test's folder.
  void SetUp() override {
    const Sample& sample = *GetParam();
    const std::string folder = source_file(sample.modules);
    const RunResult run =
        sample.neighbour == 2
            ? run_process(dir.path(),
                          {KALVERON_EXE, "--mosaic", "quad.tga", "--scene", "quad.pov",
                           source_file("examples/7018"), source_file("examples/7019")},
                          "", 30000)
            : run_process(
                  dir.path(),
                  {KALVERON_EXE, "--scene", "quad.pov", folder.substr(0, folder.rfind('/'))}, "",
                  30000);
    ASSERT_EQ(run.exit_status, 0) << run.err;
  }
  TempDir dir;
};

// Rendered as it is written, the scene shows the whole quad from the south
// as a model standing on its own under the sky: the model (painted pure red
// for the test, its surface and its sides) inside the picture and in its
// middle, and sky along the whole of the top and the bottom edge: no floor
// reaches out beyond it.
TEST_P(GeneratedScene, FramesTheWholeQuadAsAModelUnderTheSky) {
  dir.write("red.pov", "#declare TerrainTexture = texture { pigment { color rgb <1, 0, 0> } "
                       "finish { ambient 0 emission 1 diffuse 0 } };\n"
                       "#declare TerrainSides = TerrainTexture;\n#include \"quad.pov\"\n");
  const RunResult run = render(dir, "red.pov", "landscape.png", 320, 180, false);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Picture picture = read_png(dir.file("landscape.png"));
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 180);
  auto terrain = [&](int row, int col) {
    return picture.red(row, col) > 0.9 && picture.green(row, col) < 0.1;
  };
  auto sky = [&](int row, int col) {
    return picture.blue(row, col) > 1.05 * picture.red(row, col) && !terrain(row, col);
  };
  int cut = 0, sky_on_top = 0, sky_below = 0;
  for (int row = 0; row < picture.height; ++row)
    cut += terrain(row, 0) + terrain(row, picture.width - 1);
  for (int col = 0; col < picture.width; ++col) {
    cut += terrain(0, col) + terrain(picture.height - 1, col);
    sky_on_top += sky(0, col);
    sky_below += sky(picture.height - 1, col);
  }
  EXPECT_EQ(cut, 0) << "terrain pixels on the picture's edges";
  EXPECT_TRUE(terrain(picture.height / 2, picture.width / 2)) << "no terrain in the middle";
  EXPECT_EQ(sky_on_top, picture.width);
  EXPECT_EQ(sky_below, picture.width) << "a floor beyond the model";
}

// Seen from above (Declare=TopDown=1), one pixel a cell, the scene's height
// field is the grid: scaled, oriented and void as the TGA it names says.
TEST_P(GeneratedScene, SeenFromAboveFollowsTheGrid) {
  const Sample& sample = *GetParam();
  const RunResult run =
      render(dir, "quad.pov", "map.png", sample.cols, sample.rows, false, {"Declare=TopDown=1"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Picture picture = read_png(dir.file("map.png"));
  ASSERT_EQ(picture.width, sample.cols);
  ASSERT_EQ(picture.height, sample.rows);
  EXPECT_GT(correlation_with_grid(picture, sample), 0.99);
}

INSTANTIATE_TEST_SUITE_P(Samples, GeneratedScene,
                         ::testing::Values(&kThirtyMetre, &kTenMetre, &kPair),
                         [](const ::testing::TestParamInfo<const Sample*>& test) {
                           return std::string(test.param->neighbour == 2 ? "MosaicOfThePair"
                                              : test.param->ten_metre    ? "TenMetre"
                                                                         : "ThirtyMetre");
                         });

}  // namespace
