// The scene --scene writes, through POV-Ray itself, on a small quad shaped
// as a real one: its valid cells a turned quadrilateral with void on all
// four sides, a lake at its lowest elevation. What POV-Ray draws is held
// against what the grid itself says: a mesh of the triangles whose corners
// are all valid cells, the valid and void cells one by one, the extent of
// the quad in metres.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>

#include "render_support.h"
#include "sdts_writer.h"

using namespace testing_support;

namespace {

constexpr int kRows = 48, kCols = 40;
constexpr double kCell = 30;

const sdts::Grid& quad() {
  static const sdts::Grid grid = sdts::quad_terrain(kRows, kCols, 21, true);
  return grid;
}

bool valid(int row, int col) {
  return quad().at(row, col) > -1000;
}

struct Range {
  int lowest = 32767, highest = -32768;
};

Range range_of(const sdts::Grid& grid) {
  Range range;
  for (std::int16_t v : grid.cells) {
    if (v > -1000) {
      range.lowest = std::min<int>(range.lowest, v);
      range.highest = std::max<int>(range.highest, v);
    }
  }
  return range;
}

Range range_of_quad() {
  return range_of(quad());
}

// The quad (or another grid of its size) as a transfer in `dir`/q, its
// elevations in `unit`, converted with its scene quad.pov beside quad.tga.
void convert_quad(const TempDir& dir, const std::string& unit = "METERS",
                  const sdts::Grid& grid = quad()) {
  dir.make_folder("q");
  ASSERT_TRUE(sdts::write_transfer(dir.file("q/7018"), kRows, kCols,
                                   sdts::cel0_module(grid, sdts::Layout::own_leaders), kCell,
                                   unit));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--scene", "quad.pov", "q", "quad.tga"}, "", 30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
}

// The triangles of the grid whose three corners are valid cells, in metres
// as the scene's Terrain has them: x east, z north, y up from the lowest
// elevation.
std::string reference_mesh() {
  const Range range = range_of_quad();
  std::ostringstream mesh;
  mesh << "mesh2 {\n  vertex_vectors { " << kRows * kCols;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      mesh << ", <" << col * kCell << ", "
           << (valid(row, col) ? quad().at(row, col) - range.lowest : 0) << ", "
           << (kRows - 1 - row) * kCell << ">";
  std::vector<std::array<int, 3>> faces;
  auto corner = [](int row, int col) { return row * kCols + col; };
  auto add = [&](int r0, int c0, int r1, int c1, int r2, int c2) {
    if (valid(r0, c0) && valid(r1, c1) && valid(r2, c2))
      faces.push_back({corner(r0, c0), corner(r1, c1), corner(r2, c2)});
  };
  for (int row = 0; row + 1 < kRows; ++row) {
    for (int col = 0; col + 1 < kCols; ++col) {
      add(row, col, row, col + 1, row + 1, col);
      add(row, col + 1, row + 1, col + 1, row + 1, col);
    }
  }
  mesh << " }\n  face_indices { " << faces.size();
  for (const auto& f : faces)
    mesh << ", <" << f[0] << ", " << f[1] << ", " << f[2] << ">";
  mesh << " }\n}\n";
  return mesh.str();
}

// A scene of the test's own: the quad from the south, a little above its
// horizon, through an orthographic camera, white on black.
std::string side_view(const std::string& object) {
  const double width = (kCols - 1) * kCell, depth = (kRows - 1) * kCell;
  std::ostringstream scene;
  scene << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n"
        << "#declare TerrainOnly = 1;\n#declare Exaggeration = 1;\n"
        << "#declare TerrainTexture = texture { pigment { color rgb 1 } "
        << "finish { ambient 0 emission 1 diffuse 0 } };\n#include \"quad.pov\"\n"
        << "background { color rgb 0 }\n"
        << "camera { orthographic location <" << width / 2 << ", 1500, " << -20 * depth
        << "> look_at <" << width / 2 << ", 0, " << depth / 2 << "> right x * " << 1.3 * width
        << " up y * " << 0.65 * width << " }\n"
        << "object { " << object << (object == "Terrain" ? "" : " texture { TerrainTexture }")
        << " }\n";
  return scene.str();
}

// For each column of a side view, the lowest row that shows the terrain;
// -1 where none does.
std::vector<int> lowest_rows(const Picture& picture) {
  std::vector<int> lowest(picture.width, -1);
  for (int col = 0; col < picture.width; ++col)
    for (int row = 0; row < picture.height; ++row)
      if (picture.at(row, col) > 0.5)
        lowest[col] = row;
  return lowest;
}

struct SideCase : NamedCase {
  const char* object;  // what the test's scene draws, with the scene's numbers
  bool like_the_mesh;
};

class SideView : public ::testing::TestWithParam<SideCase> {};

// The quad's edge seen from the south: where the mesh of the valid cells
// ends, the scene's Terrain ends too, within a pixel or two (it reaches
// half a cell beyond; 2 pixels here). A height field of the TGA itself, its void dropped
// by its water level, hangs walls from every valid cell on its border down
// to height 0, many pixels below. At the quad's west and east ends the
// Terrain's half cell beyond runs along the whole slanted edge, which the
// mesh's last columns of pixels show only in part: on steep land its lower
// cells show there, and those columns are left out.
TEST_P(SideView, NothingHangsBelowTheQuadsEdge) {
  TempDir dir;
  convert_quad(dir);
  dir.write("reference.pov", side_view(reference_mesh()));
  dir.write("scene.pov", side_view(GetParam().object));
  ASSERT_EQ(render(dir, "reference.pov", "reference.png", 240, 120, false).exit_status, 0);
  const RunResult run = render(dir, "scene.pov", "scene.png", 240, 120, false);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<int> reference = lowest_rows(read_png(dir.file("reference.png")));
  const std::vector<int> drawn = lowest_rows(read_png(dir.file("scene.png")));
  ASSERT_EQ(drawn.size(), reference.size());
  // Half a cell of the picture, 240 pixels for 1.3 times the quad's width.
  const int half_cell = static_cast<int>(std::ceil(0.5 * 240 / (1.3 * (kCols - 1))));
  const auto first = std::find_if(reference.begin(), reference.end(), [](int r) { return r >= 0; });
  const auto last =
      std::find_if(reference.rbegin(), reference.rend(), [](int r) { return r >= 0; });
  ASSERT_NE(first, reference.end());
  const int west = static_cast<int>(first - reference.begin()) + half_cell;
  const int east = static_cast<int>(reference.rend() - last) - 1 - half_cell;
  int deepest = 0, columns = 0;
  for (int col = west; col <= east; ++col) {
    if (reference[col] < 0 || drawn[col] < 0)
      continue;
    ++columns;
    deepest = std::max(deepest, drawn[col] - reference[col]);
  }
  ASSERT_GT(columns, 100);
  RecordProperty("deepest", deepest);
  if (GetParam().like_the_mesh)
    EXPECT_LE(deepest, 3);
  else
    EXPECT_GT(deepest, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Quad, SideView,
    ::testing::Values(SideCase{{"the scene's Terrain"}, "Terrain", true},
                      SideCase{{"the TGA with a water level"},
                               "height_field { tga \"quad.tga\" water_level 0.5 / 65535 "
                               "scale <TerrainWidth, TerrainHeight * 65535 / 60000, "
                               "TerrainDepth> }",
                               false}),
    CaseName());

// Straight from above (Declare=TopDown=1), one pixel a cell: every valid
// cell is drawn and no void one; the lake at the lowest elevation is drawn
// black, at height 0, and every cell grey by its height.
TEST(TopDown, DrawsEveryValidCellAtItsHeightAndNoVoidCell) {
  TempDir dir;
  convert_quad(dir);
  const RunResult run =
      render(dir, "quad.pov", "map.png", kCols, kRows, false, {"Declare=TopDown=1"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Picture picture = read_png(dir.file("map.png"));
  ASSERT_EQ(picture.width, kCols);
  ASSERT_EQ(picture.height, kRows);
  const Range range = range_of_quad();
  int lake = 0, void_cells = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << col);
      const bool drawn = !(picture.blue(row, col) > picture.red(row, col) + 0.1);
      ASSERT_EQ(drawn, valid(row, col));
      if (!valid(row, col)) {
        ++void_cells;
        continue;
      }
      const double level = (quad().at(row, col) - range.lowest) /
                           static_cast<double>(range.highest - range.lowest) * 60000 / 65535;
      EXPECT_NEAR(picture.at(row, col), level, 0.03);
      lake += quad().at(row, col) == range.lowest;
    }
  }
  EXPECT_GE(lake, 5) << "the quad has a lake";
  EXPECT_GE(void_cells, 2 * (kRows + kCols)) << "void on every side";
}

// A quad of little relief high up, 4000 to 4007 m: the scaled sum of its
// lowest elevation falls just below 0 (-1.16), and its height wraps to the
// void height, as the TGA has always written it. The scene still draws
// every valid cell, the lowest ground (its lake) black at height 0, and no
// void cell.
TEST(TopDown, DrawsTheLowestGroundOfAQuadOfLittleReliefHighUp) {
  const Range range = range_of_quad();
  sdts::Grid high = quad();
  for (std::int16_t& v : high.cells)
    if (v > -1000)
      v = static_cast<std::int16_t>(4000 + (v - range.lowest) * 7 / (range.highest - range.lowest));
  TempDir dir;
  convert_quad(dir, "METERS", high);
  const RunResult run =
      render(dir, "quad.pov", "map.png", kCols, kRows, false, {"Declare=TopDown=1"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Picture picture = read_png(dir.file("map.png"));
  int lowest = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << col);
      const bool drawn = !(picture.blue(row, col) > picture.red(row, col) + 0.1);
      ASSERT_EQ(drawn, valid(row, col));
      if (!valid(row, col))
        continue;
      EXPECT_NEAR(picture.at(row, col), (high.at(row, col) - 4000) / 7.0 * 60000 / 65535, 0.03);
      lowest += high.at(row, col) == 4000;
    }
  }
  EXPECT_GE(lowest, 5) << "the quad's lowest ground";
}

// The undistorted map: the quad's valid cells keep their proportions in a
// picture of any shape.
TEST(TopDown, KeepsTheQuadsProportionsAtAnyPictureSize) {
  TempDir dir;
  convert_quad(dir);
  int first_row = kRows, last_row = -1, first_col = kCols, last_col = -1;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      if (valid(row, col)) {
        first_row = std::min(first_row, row);
        last_row = std::max(last_row, row);
        first_col = std::min(first_col, col);
        last_col = std::max(last_col, col);
      }
    }
  }
  const double cells = static_cast<double>(last_col - first_col + 1) / (last_row - first_row + 1);
  for (const auto& [width, height] : {std::pair{300, 100}, std::pair{100, 300}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    ASSERT_EQ(
        render(dir, "quad.pov", "map.png", width, height, false, {"Declare=TopDown=1"}).exit_status,
        0);
    const Picture picture = read_png(dir.file("map.png"));
    int top = height, bottom = -1, left = width, right = -1;
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        if (picture.blue(row, col) > picture.red(row, col) + 0.1)
          continue;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, col);
        right = std::max(right, col);
      }
    }
    ASSERT_GE(bottom, top);
    EXPECT_NEAR(static_cast<double>(right - left + 1) / (bottom - top + 1), cells, 0.08 * cells);
  }
}

// A scene of the user's own includes the quad's for Terrain alone: the
// include adds no camera, light, sky or ground (the picture stays the
// default black), and Terrain spans the grid in metres from the south-west
// cell at the origin, y = 0 at the lowest elevation.
std::vector<double> terrain_extent(const TempDir& dir, const std::vector<std::string>& more = {}) {
  dir.write("mine.pov", "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n"
                        "#declare TerrainOnly = 1;\n"
                        "#ifndef (Exaggeration) #declare Exaggeration = 1; #end\n"
                        "#include \"quad.pov\"\n"
                        "#fopen Out \"extent.txt\" write\n"
                        "#write (Out, vstr(3, min_extent(Terrain), \" \", 0, 3), \" \", "
                        "vstr(3, max_extent(Terrain), \" \", 0, 3), \"\\n\")\n"
                        "#fclose Out\n");
  const RunResult run = render(dir, "mine.pov", "mine.png", 16, 16, false, more);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const Picture picture = read_png(dir.file("mine.png"));
  EXPECT_EQ(*std::max_element(picture.grey.begin(), picture.grey.end()), 0.0)
      << "the include drew something";
  std::istringstream text(dir.read("extent.txt"));
  std::vector<double> extent(6, NAN);
  for (double& value : extent)
    text >> value;
  return extent;
}

TEST(TerrainOnly, DeclaresTheQuadInMetresAndAddsNothingElse) {
  TempDir dir;
  convert_quad(dir);
  const std::vector<double> extent = terrain_extent(dir);
  const Range range = range_of_quad();
  EXPECT_NEAR(extent[0], 0, kCell / 2);
  EXPECT_NEAR(extent[1], 0, 1);
  EXPECT_NEAR(extent[2], 0, kCell / 2);
  EXPECT_NEAR(extent[3], (kCols - 1) * kCell, kCell / 2);
  EXPECT_NEAR(extent[4], range.highest - range.lowest, 1);
  EXPECT_NEAR(extent[5], (kRows - 1) * kCell, kCell / 2);
}

struct ScaleCase : NamedCase {
  const char* unit;                 // the DDSH module's
  std::vector<std::string> povray;  // more options of the render
  double metres_a_unit_of_relief;   // the height of Terrain per unit of the range
};

class VerticalScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(VerticalScale, IsTheRangeInMetresTimesTheExaggeration) {
  TempDir dir;
  convert_quad(dir, GetParam().unit);
  const Range range = range_of_quad();
  const std::vector<double> extent = terrain_extent(dir, GetParam().povray);
  EXPECT_NEAR(extent[4], (range.highest - range.lowest) * GetParam().metres_a_unit_of_relief, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Units, VerticalScale,
    ::testing::Values(
        ScaleCase{{"metres"}, "METERS", {}, 1},
        ScaleCase{{"metres exaggerated 3 times"}, "METERS", {"Declare=Exaggeration=3"}, 3},
        ScaleCase{{"feet"}, "FEET", {}, 0.3048},
        ScaleCase{{"feet exaggerated 2 times"}, "FEET", {"Declare=Exaggeration=2"}, 0.6096}),
    CaseName());

TEST(Units, FeetAreReportedAndAnUnknownUnitWarns) {
  TempDir dir;
  dir.make_folder("q");
  const std::string cel0 = sdts::cel0_module(quad(), sdts::Layout::own_leaders);
  ASSERT_TRUE(sdts::write_transfer(dir.file("q/7018"), kRows, kCols, cel0, kCell, "FEET"));
  RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--scene", "quad.pov", "q", "quad.tga"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "kalveron: elevations are in feet: the scene gives them in metres\n");
  EXPECT_EQ(run.out.find("feet"), std::string::npos) << "standard output has the reports alone";
  const std::string tga_in_feet = dir.read("quad.tga");

  ASSERT_TRUE(sdts::write_transfer(dir.file("q/7018"), kRows, kCols, cel0, kCell, "FURLONGS"));
  run = run_process(dir.path(), {KALVERON_EXE, "--scene", "quad.pov", "q", "quad.tga"}, "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: q/7018ddsh.ddf: elevations in the unit \"FURLONGS\", which is not "
                     "known; the scene takes them as metres\n");
  EXPECT_EQ(dir.read("quad.tga"), tga_in_feet) << "the unit moves the scene only";
}

// The scene and its images moved together to another folder still render
// there: the folder they were written in is gone.
TEST(SceneFiles, RenderWhereTheyAreMovedTogether) {
  TempDir elsewhere;
  {
    TempDir dir;
    convert_quad(dir);
    for (const char* name : {"quad.pov", "quad-surface.tga", "quad-mask.pgm"})
      elsewhere.write(name, dir.read(name));
  }
  const RunResult run = render(elsewhere, "quad.pov", "quad.png", 32, 18, false);
  EXPECT_EQ(run.exit_status, 0) << run.err;
}

// A transfer and a scene in a folder whose name holds a letter beyond
// ASCII: the scene, which could not name that folder, names its images
// plainly, says so in a note, and renders from there.
TEST(SceneFiles, RenderFromAFolderNamedBeyondAscii) {
  TempDir dir;
  const std::string folder = "Z\xC3\xBCrich";
  dir.make_folder(folder);
  ASSERT_TRUE(sdts::write_transfer(dir.file(folder + "/7018"), kRows, kCols,
                                   sdts::cel0_module(quad(), sdts::Layout::own_leaders), kCell,
                                   "METERS"));
  RunResult run = run_process(
      dir.path(), {KALVERON_EXE, "--scene", folder + "/quad.pov", folder, folder + "/quad.tga"}, "",
      30000);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "kalveron: " + folder +
                         "/quad.pov: POV-Ray cannot read the name of the folder it is written in "
                         "(a letter beyond ASCII in it): the scene finds its images when POV-Ray "
                         "runs in that folder\n");
  EXPECT_NE(dir.read(folder + "/quad.pov").find("#declare TerrainWrittenIn = \"\";"),
            std::string::npos);
  run =
      run_process(dir.file(folder),
                  {POVRAY_EXE, "+Iquad.pov", "+Oquad.png", "+W32", "+H18", "-D", "-V"}, "", 120000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
}

}  // namespace
