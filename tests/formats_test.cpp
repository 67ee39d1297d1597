// The height maps for other tools than POV-Ray's TGA: the output's extension
// chooses PNG, PGM or raw heights, in every argument form, each holding the
// TGA's heights cell for cell (read by libpng for the PNG), and POV-Ray draws
// the same terrain from each.
#include <gtest/gtest.h>

#include <functional>

#include "render_support.h"
#include "sdts_writer.h"

using namespace testing_support;

namespace {

// The heights a TGA of the converter holds, the northern row first: red *
// 256 + green, 0 for a void (black) pixel.
std::vector<unsigned> tga_heights(const std::string& tga, int& rows, int& cols) {
  cols = static_cast<unsigned char>(tga[12]) | static_cast<unsigned char>(tga[13]) << 8;
  rows = static_cast<unsigned char>(tga[14]) | static_cast<unsigned char>(tga[15]) << 8;
  std::vector<unsigned> heights;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const std::string pixel = tga_layout::pixel(tga, rows, cols, y, x);
      heights.push_back(tga_layout::is_void(pixel) ? 0 : tga_layout::height(pixel));
    }
  }
  return heights;
}

// The samples of a PGM of 16-bit values, the most significant byte first.
std::vector<unsigned> pgm_heights(const std::string& pgm, int rows, int cols) {
  const std::string header =
      "P5\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n65535\n";
  EXPECT_EQ(pgm.substr(0, header.size()), header);
  EXPECT_EQ(pgm.size(), header.size() + 2 * static_cast<std::size_t>(rows) * cols);
  std::vector<unsigned> heights;
  for (std::size_t at = header.size(); at + 1 < pgm.size(); at += 2)
    heights.push_back(static_cast<unsigned char>(pgm[at]) << 8 |
                      static_cast<unsigned char>(pgm[at + 1]));
  return heights;
}

// Raw heights, the least significant byte first.
std::vector<unsigned> raw_heights(const std::string& raw) {
  std::vector<unsigned> heights;
  for (std::size_t at = 0; at + 1 < raw.size(); at += 2)
    heights.push_back(static_cast<unsigned char>(raw[at]) | static_cast<unsigned char>(raw[at + 1])
                                                                << 8);
  return heights;
}

struct FormCase : NamedCase {
  std::function<void(const TempDir&)> make;  // the transfers in the test's folder
  std::vector<std::string> arguments;        // OUT stands for the image's name
};

// The quad `grid` as the transfer `folder`/7018, placed where `place` says.
void write_quad(const TempDir& dir, const std::string& folder, const std::string& cel0, int rows,
                int cols, double cell) {
  dir.make_folder(folder);
  ASSERT_TRUE(sdts::write_transfer(dir.file(folder + "/7018"), rows, cols, cel0, cell, "METERS"));
}

const FormCase kForms[] = {
    {{"a 30 m quad"},
     [](const TempDir& dir) {
       write_quad(dir, "q",
                  sdts::cel0_module(sdts::quad_terrain(40, 32, 5, true), sdts::Layout::own_leaders),
                  40, 32, 30);
     },
     {"q", "OUT"}},
    {{"a 10 m quad"},
     [](const TempDir& dir) {
       write_quad(
           dir, "q",
           sdts::cel0_module(sdts::quad_terrain_10m(40, 32, 6, true), sdts::Layout::reused_leader),
           40, 32, 10);
     },
     {"q", "OUT"}},
    {{"a range"},
     [](const TempDir& dir) {
       write_quad(
           dir, "q",
           sdts::cel0_module(sdts::quad_terrain(40, 32, 7, false), sdts::Layout::own_leaders), 40,
           32, 30);
     },
     {"--range", "500:900", "q", "OUT"}},
    {{"a mosaic"},
     [](const TempDir& dir) {
       const std::vector<sdts::Tile<sdts::Grid>> pair = sdts::neighbour_pair(36, 30, 8, true);
       for (int k = 0; k < 2; ++k) {
         sdts::Place place;
         place.easting = 400000 + pair[k].col * 30;
         const std::string folder = "p" + std::to_string(k);
         dir.make_folder(folder);
         ASSERT_TRUE(sdts::write_placed_transfer(
             dir.file(folder + "/701" + std::to_string(k)), pair[k].grid.rows, pair[k].grid.cols,
             sdts::cel0_module(pair[k].grid, sdts::Layout::own_leaders), 30, "METERS", place));
       }
     },
     {"--mosaic", "OUT", "p0", "p1"}},
};

class Format : public ::testing::TestWithParam<FormCase> {};

RunResult convert(const TempDir& dir, const FormCase& c, const std::string& out) {
  std::vector<std::string> command = {KALVERON_EXE};
  for (const std::string& word : c.arguments)
    command.push_back(word == "OUT" ? out : word);
  return run_process(dir.path(), command, "", 30000);
}

// Every format holds the TGA's heights, cell for cell, and the reports of
// the run are those of the TGA's.
TEST_P(Format, HoldsTheTgasHeightsCellForCell) {
  TempDir dir;
  GetParam().make(dir);
  const RunResult tga_run = convert(dir, GetParam(), "out.tga");
  ASSERT_EQ(tga_run.exit_status, 0) << tga_run.err;
  int rows = 0, cols = 0;
  const std::vector<unsigned> expected = tga_heights(dir.read("out.tga"), rows, cols);
  ASSERT_GT(rows * cols, 0);
  for (const char* name : {"out.png", "OUT.PNG", "out.pgm", "out.r16", "out.raw"}) {
    SCOPED_TRACE(name);
    const RunResult run = convert(dir, GetParam(), name);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, tga_run.err);
    const std::string extension = std::string(name).substr(4);
    std::vector<unsigned> heights;
    if (extension == "png" || extension == "PNG") {
      const Grey16 png = read_grey16_png(dir.file(name));
      EXPECT_EQ(png.width, cols);
      EXPECT_EQ(png.height, rows);
      heights = png.values;
      EXPECT_EQ(run.out, tga_run.out);
    } else if (extension == "pgm") {
      heights = pgm_heights(dir.read(name), rows, cols);
      EXPECT_EQ(run.out, tga_run.out);
    } else {
      heights = raw_heights(dir.read(name));
      EXPECT_EQ(run.out, tga_run.out + name + ": " + std::to_string(cols) + " x " +
                             std::to_string(rows) +
                             " heights, 16-bit little-endian, the northern row first\n");
    }
    EXPECT_EQ(heights, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, Format, ::testing::ValuesIn(kForms), CaseName());

// A name of no format this program writes gets the TGA, and a note says
// so; a name without an extension the TGA alone.
TEST(Format, OfAnotherNameIsATgaAndSaysSo) {
  TempDir dir;
  kForms[0].make(dir);
  ASSERT_EQ(convert(dir, kForms[0], "out.tga").exit_status, 0);
  const RunResult other = convert(dir, kForms[0], "out.jpg");
  EXPECT_EQ(other.exit_status, 0) << other.err;
  EXPECT_EQ(other.err, "kalveron: out.jpg: written as a TGA, the format of every name but .png, "
                       ".pgm, .r16 and .raw\n");
  EXPECT_EQ(dir.read("out.jpg"), dir.read("out.tga"));
  const RunResult bare = convert(dir, kForms[0], "heights");
  EXPECT_EQ(bare.exit_status, 0) << bare.err;
  EXPECT_EQ(bare.err, "");
  EXPECT_EQ(dir.read("heights"), dir.read("out.tga"));
}

// POV-Ray draws the same terrain from the PNG and the PGM as from the TGA:
// seen from above, one pixel a cell, grey by height.
TEST(Format, DrawsTheSameTerrainInPovRay) {
  TempDir dir;
  kForms[0].make(dir);
  for (const char* name : {"out.tga", "out.png", "out.pgm"})
    ASSERT_EQ(convert(dir, kForms[0], name).exit_status, 0) << name;
  std::vector<Picture> pictures;
  for (const char* image : {"tga \"out.tga\"", "png \"out.png\"", "pgm \"out.pgm\""}) {
    dir.write("top.pov", std::string("#version 3.7;\nglobal_settings { assumed_gamma 1.0 "
                                     "ambient_light 1 }\n") +
                             "camera { orthographic location <0.5, 2, 0.5> direction <0, -1, 0> "
                             "up <0, 0, 1> right <1, 0, 0> }\n"
                             "height_field { " +
                             image +
                             " pigment { gradient y color_map { [0 color rgb 0] [1 color rgb 1] "
                             "} } finish { ambient 1 diffuse 0 } }\n");
    ASSERT_EQ(render(dir, "top.pov", "top.png", 32, 40, false).exit_status, 0) << image;
    pictures.push_back(read_png(dir.file("top.png")));
  }
  EXPECT_EQ(pictures[1].grey, pictures[0].grey) << "the PNG is drawn otherwise";
  EXPECT_EQ(pictures[2].grey, pictures[0].grey) << "the PGM is drawn otherwise";
}

// A scene with an image of another format draws the same landscape.
TEST(Format, SceneOfAPngIsTheSceneOfTheTga) {
  TempDir dir;
  kForms[0].make(dir);
  for (const char* name : {"out.tga", "out.png"}) {
    const RunResult run = run_process(
        dir.path(), {KALVERON_EXE, "--scene", std::string(name) + ".pov", "q", name}, "", 30000);
    ASSERT_EQ(run.exit_status, 0) << run.err;
  }
  EXPECT_EQ(dir.read("out.png-surface.tga"), dir.read("out.tga-surface.tga"));
  EXPECT_EQ(dir.read("out.png-mask.pgm"), dir.read("out.tga-mask.pgm"));
}

}  // namespace
