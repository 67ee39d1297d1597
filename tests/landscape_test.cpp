// The picture the scene gives as it is written, through POV-Ray itself: every
// quad drawn whatever its void, framed whole and filling the picture at any
// proportions and exaggeration, a solid model whose sides are cut straight
// down from its outline, coloured as land by its elevation in metres, with
// water only where the quad has a lake.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "render_support.h"
#include "sdts_writer.h"

using namespace testing_support;

namespace {

// A grid and its cell size, converted with its scene quad.pov in `dir`.
void convert(const TempDir& dir, int rows, int cols, const std::string& cel0, double cell,
             const std::vector<std::string>& options = {}) {
  dir.make_folder("q");
  ASSERT_TRUE(sdts::write_transfer(dir.file("q/7018"), rows, cols, cel0, cell, "METERS"));
  std::vector<std::string> command = {KALVERON_EXE, "--scene", "quad.pov"};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {"q", "quad.tga"});
  const RunResult run = run_process(dir.path(), command, "", 60000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
}

void convert(const TempDir& dir, const sdts::Grid& grid,
             const std::vector<std::string>& options = {}) {
  convert(dir, grid.rows, grid.cols, sdts::cel0_module(grid, sdts::Layout::reused_leader), 30,
          options);
}

// A grid of gentle hills in every cell: no void at all.
sdts::Grid hills(int rows, int cols) {
  sdts::Grid grid(rows, cols);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      grid.at(row, col) =
          static_cast<std::int16_t>(800 + 120 * std::sin(row / 5.0) * std::cos(col / 7.0) + col);
  return grid;
}

// --- Every quad draws ----------------------------------------------------------

struct DrawCase : NamedCase {
  std::function<sdts::Grid()> grid;
};

class EveryQuad : public ::testing::TestWithParam<DrawCase> {};

// Straight from above, one pixel a cell, both the surface (TopDown=1) and
// the model: every valid cell drawn and no void one.
TEST_P(EveryQuad, DrawsEveryValidCellAndNoVoidOne) {
  const sdts::Grid grid = GetParam().grid();
  TempDir dir;
  convert(dir, grid);
  // The model seen from above by the scene's own top-down camera.
  std::string scene = dir.read("quad.pov");
  const std::string draws = "object { Terrain }\n\n// Straight from above";
  const std::size_t at = scene.find(draws);
  ASSERT_NE(at, std::string::npos);
  dir.write("model.pov", scene.replace(at, 18, "object { TerrainModel }\n"));
  for (const char* which : {"quad.pov", "model.pov"}) {
    SCOPED_TRACE(which);
    const RunResult run =
        render(dir, which, "map.png", grid.cols, grid.rows, false, {"Declare=TopDown=1"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const Picture picture = read_png(dir.file("map.png"));
    ASSERT_EQ(picture.width, grid.cols);
    long wrong = 0, drawn = 0;
    for (int row = 0; row < grid.rows; ++row) {
      for (int col = 0; col < grid.cols; ++col) {
        const bool is_drawn = !(picture.blue(row, col) > picture.red(row, col) + 0.1);
        wrong += is_drawn != (grid.at(row, col) > -1000);
        drawn += is_drawn;
      }
    }
    EXPECT_EQ(wrong, 0) << "cells drawn that are void, or void that are valid";
    EXPECT_GT(drawn, 0);
  }
  // And in the picture as written, from the side.
  dir.write("red.pov", "#declare TerrainTexture = texture { pigment { color rgb <1, 0, 0> } "
                       "finish { ambient 0 emission 1 diffuse 0 } };\n"
                       "#declare TerrainSides = TerrainTexture;\n#include \"quad.pov\"\n");
  ASSERT_EQ(render(dir, "red.pov", "side.png", 160, 90, false).exit_status, 0);
  const Picture side = read_png(dir.file("side.png"));
  long red = 0;
  for (int row = 0; row < side.height; ++row)
    for (int col = 0; col < side.width; ++col)
      red += side.red(row, col) > 0.9 && side.green(row, col) < 0.1;
  EXPECT_GT(red, 0) << "the quad is not drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Void, EveryQuad,
    ::testing::Values(DrawCase{{"a quad shaped as a real one"},
                               [] { return sdts::quad_terrain(36, 30, 4, true); }},
                      DrawCase{{"no void cell"}, [] { return hills(24, 30); }},
                      DrawCase{{"a single void cell"},
                               [] {
                                 sdts::Grid grid = hills(24, 30);
                                 grid.at(10, 12) = sdts::kVoid;
                                 return grid;
                               }},
                      DrawCase{{"all but one row void"},
                               [] {
                                 sdts::Grid grid(24, 30, sdts::kVoid);
                                 for (int col = 0; col < 30; ++col)
                                   grid.at(11, col) = static_cast<std::int16_t>(600 + 3 * col);
                                 return grid;
                               }},
                      DrawCase{{"a single valid cell"},
                               [] {
                                 sdts::Grid grid(24, 30, sdts::kVoid);
                                 grid.at(12, 15) = 640;
                                 return grid;
                               }}),
    CaseName());

// --- Framing ---------------------------------------------------------------------

// The picture painted in two colours: the model red (its surface and its
// sides), everything else as the scene draws it.
Picture red_model(const TempDir& dir, int width, int height, const std::vector<std::string>& more) {
  dir.write("red.pov", "#declare TerrainTexture = texture { pigment { color rgb <1, 0, 0> } "
                       "finish { ambient 0 emission 1 diffuse 0 } };\n"
                       "#declare TerrainSides = TerrainTexture;\n#include \"quad.pov\"\n");
  const RunResult run = render(dir, "red.pov", "framed.png", width, height, false, more);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return read_png(dir.file("framed.png"));
}

// The model's red, through the haze the distance lays over it; the sky is
// never red.
bool is_red(const Picture& picture, int row, int col) {
  const double red = picture.red(row, col);
  return red > 0.6 && red > 2.5 * picture.green(row, col) && red > 2.5 * picture.blue(row, col);
}

struct FrameCase : NamedCase {
  std::function<void(const TempDir&)> convert;
  double least_landscape;  // the share of a 16:9 picture the model covers at the least
  double least_portrait;   // of a 3:4 picture
};

class Framed : public ::testing::TestWithParam<FrameCase> {};

// At each picture's proportions and each exaggeration, nothing of the model
// touches the picture's edge, and it covers a good share of it.
TEST_P(Framed, WholeAndFillingThePictureAtAnyProportionsAndExaggeration) {
  const FrameCase& c = GetParam();
  TempDir dir;
  c.convert(dir);
  const struct {
    int width, height;
    double least;
  } pictures[] = {
      {192, 108, c.least_landscape}, {144, 108, 0}, {108, 144, c.least_portrait}, {120, 120, 0}};
  for (const auto& picture_size : pictures) {
    for (const char* exaggeration : {"", "Declare=Exaggeration=1", "Declare=Exaggeration=5"}) {
      SCOPED_TRACE(testing::Message()
                   << picture_size.width << " x " << picture_size.height << " " << exaggeration);
      std::vector<std::string> more;
      if (*exaggeration)
        more.push_back(exaggeration);
      const Picture picture = red_model(dir, picture_size.width, picture_size.height, more);
      ASSERT_EQ(picture.width, picture_size.width);
      long red = 0, on_the_edge = 0;
      int left = picture.width, right = -1, top = picture.height, bottom = -1;
      std::ostringstream where;
      for (int row = 0; row < picture.height; ++row) {
        for (int col = 0; col < picture.width; ++col) {
          const bool model = is_red(picture, row, col);
          red += model;
          if (model) {
            left = std::min(left, col);
            right = std::max(right, col);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
          }
          if (model &&
              (row == 0 || col == 0 || row == picture.height - 1 || col == picture.width - 1)) {
            ++on_the_edge;
            where << " (" << col << ", " << row << ")";
          }
        }
      }
      EXPECT_EQ(on_the_edge, 0) << "the model is cut off at the picture's edge at" << where.str();
      // In the middle of the picture: its margins alike either side.
      EXPECT_LE(std::abs(left - (picture.width - 1 - right)), picture.width / 20 + 2)
          << "columns " << left << " to " << right;
      EXPECT_LE(std::abs(top - (picture.height - 1 - bottom)), picture.height / 20 + 2)
          << "rows " << top << " to " << bottom;
      const double covered = static_cast<double>(red) / (picture.width * picture.height);
      RecordProperty("covered", std::to_string(covered));
      EXPECT_GE(covered, picture_size.least);
      EXPECT_GT(covered, 0.05);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Framed,
    ::testing::Values(
        FrameCase{{"a real quad of 470 x 350"},
                  [](const TempDir& dir) { convert(dir, sdts::quad_terrain(470, 350, 11, true)); },
                  0.40,
                  0.40},
        FrameCase{{"a square quad of 300 x 300"},
                  [](const TempDir& dir) { convert(dir, sdts::quad_terrain(300, 300, 12, false)); },
                  0.40,
                  0.40},
        FrameCase{{"a 10 m quad of 1100 x 1400"},
                  [](const TempDir& dir) {
                    convert(dir, 1400, 1100,
                            sdts::cel0_module(sdts::quad_terrain_10m(1400, 1100, 13, true),
                                              sdts::Layout::reused_leader),
                            10);
                  },
                  0.40,
                  0.40},
        FrameCase{{"a strip of 60 x 800"},
                  [](const TempDir& dir) { convert(dir, sdts::quad_terrain(800, 60, 14, false)); },
                  0,
                  0.25}),
    CaseName());

// --- The model -----------------------------------------------------------------

// Seen from the south through an orthographic camera, the model's sides
// (painted blue) run from its outline down to its base, a little below its
// lowest cell, in every column it covers, and its surface stays red above
// them: the edge is a cut through the land, not a sheet.
TEST(Model, HasSidesCutStraightDownToItsBase) {
  TempDir dir;
  const sdts::Grid grid = sdts::quad_terrain(40, 60, 9, true);
  convert(dir, grid);
  dir.write("side.pov",
            "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n"
            "#declare TerrainOnly = 1;\n#declare Exaggeration = 1;\n"
            "#declare TerrainTexture = texture { pigment { color rgb <1, 0, 0> } finish { ambient "
            "0 emission 1 diffuse 0 } };\n"
            "#declare TerrainSides = texture { pigment { color rgb <0, 0, 1> } finish { ambient 0 "
            "emission 1 diffuse 0 } };\n"
            "#include \"quad.pov\"\nobject { TerrainModel }\nbackground { color rgb 0 }\n"
            "camera { orthographic location <TerrainWidth / 2, TerrainHeight / 2, -1e5> "
            "look_at <TerrainWidth / 2, TerrainHeight / 2, 0> right x * 1.2 * TerrainWidth "
            "up y * 0.6 * TerrainWidth }\n"
            "#fopen Out \"base.txt\" write\n#write (Out, TerrainBase, \" \", TerrainHeight, "
            "\"\\n\")\n#fclose Out\n");
  ASSERT_EQ(render(dir, "side.pov", "side.png", 240, 120, false).exit_status, 0);
  const Picture picture = read_png(dir.file("side.png"));
  double base = 0, height = 0;
  std::istringstream(dir.read("base.txt")) >> base >> height;
  ASSERT_GT(base, 0);
  // Rows of the picture by height: 0.6 width over 120 rows, the middle at
  // half the relief.
  const double metres_a_row = 0.6 * (grid.cols - 1) * 30 / 120;
  const int base_row = static_cast<int>(std::lround(60 + (height / 2 + base) / metres_a_row));
  int columns = 0;
  for (int col = 0; col < picture.width; ++col) {
    int top_blue = -1, bottom_blue = -1, red_below = 0;
    for (int row = 0; row < picture.height; ++row) {
      const bool blue = picture.blue(row, col) > 0.9 && picture.red(row, col) < 0.1;
      if (blue && top_blue < 0)
        top_blue = row;
      if (blue)
        bottom_blue = row;
      red_below += top_blue >= 0 && is_red(picture, row, col);
    }
    if (top_blue < 0)
      continue;
    ++columns;
    EXPECT_NEAR(bottom_blue, base_row, 2) << "column " << col << ": the sides end off the base";
    EXPECT_EQ(red_below, 0) << "column " << col << ": surface below the sides' top";
  }
  EXPECT_GT(columns, 150);
}

// --- Colours of the land --------------------------------------------------------

// The share of the picture's pixels that are nearly white.
double white_share(const Picture& picture) {
  long white = 0;
  for (int row = 0; row < picture.height; ++row)
    for (int col = 0; col < picture.width; ++col)
      white += picture.red(row, col) > 0.5 && picture.green(row, col) > 0.5 &&
               picture.blue(row, col) > 0.5 &&
               std::abs(picture.red(row, col) - picture.blue(row, col)) < 0.1;
  return static_cast<double>(white) / (picture.width * picture.height);
}

// A quad's elevations moved to run from `lowest` over `relief` metres:
// gentle ground, on which the colours of its elevation show.
sdts::Grid gentle(sdts::Grid grid, int lowest, int relief = 150) {
  int least = 32767, most = -32768;
  for (std::int16_t v : grid.cells) {
    if (v > -1000) {
      least = std::min<int>(least, v);
      most = std::max<int>(most, v);
    }
  }
  for (std::int16_t& v : grid.cells)
    if (v > -1000)
      v = static_cast<std::int16_t>(lowest + (v - least) * relief / std::max(most - least, 1));
  return grid;
}

// Snow lies above the snow line in metres, not on the highest cells of any
// quad: a lowland quad has none, the same quad high up has its snow, and a
// snow line declared lower brings it down.
TEST(Colours, SnowOnlyAboveTheSnowLine) {
  const sdts::Grid quad = sdts::quad_terrain(60, 50, 17, false);
  struct {
    int lowest;
    const char* snow_line;
    bool snow;
  } cases[] = {{100, "", false}, {3100, "", true}, {100, "Declare=SnowLine=150", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.lowest << " m " << c.snow_line);
    TempDir dir;
    convert(dir, gentle(quad, c.lowest));
    std::vector<std::string> more;
    if (*c.snow_line)
      more.push_back(c.snow_line);
    ASSERT_EQ(render(dir, "quad.pov", "land.png", 192, 108, false, more).exit_status, 0);
    const double white = white_share(read_png(dir.file("land.png")));
    if (c.snow)
      EXPECT_GT(white, 0.02);
    else
      EXPECT_LT(white, 0.002);
  }
}

// The pixels of the dark blue of water in the model of the scene in `dir`
// seen straight from above, one pixel a cell, lit from the side.
long water_seen_from_above(const TempDir& dir, int rows, int cols) {
  std::ostringstream scene;
  scene << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n#declare TerrainOnly = 1;\n"
        << "#include \"quad.pov\"\nobject { TerrainModel }\nbackground { color rgb 0 }\n"
        << "light_source { <TerrainWidth / 2 + 1e6, 1e6, TerrainDepth / 2> color rgb 1 }\n"
        << "camera { orthographic location <TerrainWidth / 2, 1e5, TerrainDepth / 2> "
        << "direction -y up <0, 0, " << rows * 30 << "> right <" << cols * 30 << ", 0, 0> }\n";
  dir.write("above.pov", scene.str());
  EXPECT_EQ(render(dir, "above.pov", "above.png", cols, rows, false).exit_status, 0);
  const Picture picture = read_png(dir.file("above.png"));
  long water = 0;
  for (int row = 0; row < picture.height; ++row)
    for (int col = 0; col < picture.width; ++col)
      water += picture.blue(row, col) > 1.5 * picture.green(row, col) + 0.01 &&
               picture.blue(row, col) > 2 * picture.red(row, col);
  return water;
}

// A quad's lake is drawn as water; the ground --range took to its low end
// is not, and neither is a quad without a lake.
TEST(Colours, WaterOnlyWhereTheQuadHasALake) {
  const sdts::Grid lake = gentle(sdts::quad_terrain(160, 130, 18, true), 200);
  int lowest = 32767, lake_cells = 0;
  for (std::int16_t v : lake.cells)
    if (v > -1000)
      lowest = std::min<int>(lowest, v);
  for (std::int16_t v : lake.cells)
    lake_cells += v == lowest;
  ASSERT_GE(lake_cells, 9);
  struct {
    const char* name;
    sdts::Grid grid;
    std::vector<std::string> options;
    bool water;
  } cases[] = {
      {"a lake", lake, {}, true},
      {"a lake under a range", lake, {"--range", std::to_string(lowest + 40) + ":3000"}, false},
      {"a quad of no lake", sdts::quad_terrain(160, 130, 18, false), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    convert(dir, c.grid, c.options);
    const std::string scene = dir.read("quad.pov");
    EXPECT_EQ(scene.find("#declare TerrainWater = ") != std::string::npos, c.water);
    const long water = water_seen_from_above(dir, c.grid.rows, c.grid.cols);
    if (c.water)
      EXPECT_GE(water, lake_cells / 2);
    else
      EXPECT_LE(water, 1);
  }
}

// --- The scene's settings ---------------------------------------------------------

// The exaggeration the scene chooses shows the relief: from 1 to 5, more for
// a quad of little relief than for one of much, stated in the scene.
TEST(Exaggeration, IsChosenFromTheQuadsRelief) {
  const sdts::Grid quad = sdts::quad_terrain(120, 100, 19, false);
  double chosen[2] = {};
  for (int k = 0; k < 2; ++k) {
    sdts::Grid grid = quad;
    if (k == 1)  // a tenth of the relief
      for (std::int16_t& v : grid.cells)
        if (v > -1000)
          v = static_cast<std::int16_t>(v / 10);
    TempDir dir;
    convert(dir, grid);
    const std::string scene = dir.read("quad.pov");
    const std::string declared = "#declare TerrainExaggeration = ";
    const std::size_t at = scene.find(declared);
    ASSERT_NE(at, std::string::npos);
    chosen[k] = std::stod(scene.substr(at + declared.size()));
    EXPECT_GE(chosen[k], 1);
    EXPECT_LE(chosen[k], 5);
  }
  EXPECT_GT(chosen[1], chosen[0]);
}

// The README's scene of one's own renders the model as written: lit, not
// black.
TEST(Readme, TerrainOnlyExampleRendersTheModel) {
  const std::string readme = read_source("README.md");
  const std::size_t start = readme.find("    #version 3.7;\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("\n\n", start);
  std::string example;
  std::istringstream lines(readme.substr(start, end - start));
  for (std::string line; std::getline(lines, line);)
    example += line.substr(std::min<std::size_t>(4, line.size())) + "\n";
  ASSERT_NE(example.find("TerrainOnly"), std::string::npos) << example;
  TempDir dir;
  convert(dir, sdts::quad_terrain(60, 50, 20, true));
  // The example includes the scene by the sample's name.
  const std::size_t include = example.find("#include \"");
  ASSERT_NE(include, std::string::npos);
  const std::size_t close = example.find('"', include + 10);
  example.replace(include + 10, close - include - 10, "quad.pov");
  dir.write("mine.pov", example);
  const RunResult run = render(dir, "mine.pov", "mine.png", 160, 90, false);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Picture picture = read_png(dir.file("mine.png"));
  long lit = 0;
  for (double grey : picture.grey)
    lit += grey > 0.05;
  EXPECT_GT(lit, picture.width * picture.height / 10) << "the picture is almost black";
}

}  // namespace
