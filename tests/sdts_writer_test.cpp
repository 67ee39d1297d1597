// The module writer used for fixtures, sample data and the benchmark: what it
// writes must convert to the height field its grid describes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "case_names.h"
#include "converter/iso8211.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

TEST(SdtsWriter, LayerDefinitionKeepsTheCountsAtByte267) {
  const std::string ldef = sdts::ldef_module(470, 350);
  // Two records, each as long as its leader says: the descriptive one ('L')
  // and the data record ('D').
  const std::size_t descriptive = std::stoul(ldef.substr(0, 5));
  EXPECT_EQ(ldef[6], 'L');
  EXPECT_EQ(ldef[descriptive + 6], 'D');
  EXPECT_EQ(descriptive + std::stoul(ldef.substr(descriptive, 5)), ldef.size());
  EXPECT_EQ(ldef.substr(267, 8), "470\x1F"
                                 "350\x1F");
}

// A subfield of the first data record of a module, as its description
// lays the field out.
std::string subfield_of(const std::string& bytes, const std::string& tag,
                        const std::string& label) {
  iso8211::Module module;
  if (!iso8211::read_module(bytes, module) || module.records.empty())
    return "?";
  const iso8211::FieldDescription* description = module.description.field(tag);
  const std::string* field = module.records[0].field(tag);
  if (!description || !field)
    return "?";
  for (const auto& [name, text] : iso8211::subfields(*description, *field))
    if (name == label)
      return text;
  return "?";
}

// What other SDTS readers look for: the values' format in the data
// dictionary, the point of a cell the layer's positions name, the layer
// the raster definition defines and its origin.
TEST(SdtsWriter, TransfersSayWhatOtherReadersLookFor) {
  TempDir dir;
  const sdts::Place place;
  ASSERT_TRUE(sdts::write_placed_transfer(
      dir.file("a"), 4, 3, sdts::cel0_module(sdts::Grid(4, 3, 100), sdts::Layout::own_leaders), 30,
      "METERS", place));
  ASSERT_TRUE(sdts::write_transfer(
      dir.file("b"), 4, 3,
      sdts::cel0_module(sdts::FloatGrid(4, 3, 100.5f), sdts::Layout::reused_leader), 10, "METERS"));
  EXPECT_EQ(subfield_of(dir.read("addsh.ddf"), "DDSH", "FMT"), "BI16");
  EXPECT_EQ(subfield_of(dir.read("bddsh.ddf"), "DDSH", "FMT"), "BFP32");
  EXPECT_EQ(subfield_of(dir.read("aldef.ddf"), "LDEF", "INTR"), "CE");
  EXPECT_EQ(subfield_of(dir.read("aldef.ddf"), "LDEF", "SOCI"), "1");
  EXPECT_EQ(subfield_of(dir.read("arsdf.ddf"), "LYID", "MODN"), "LDEF");
  EXPECT_EQ(subfield_of(dir.read("arsdf.ddf"), "RSDF", "SCOR"), "TL");
  EXPECT_EQ(subfield_of(dir.read("acatd.ddf"), "CATD", "FILE"), "acatd.ddf");
}

// The tags of a module's described fields and of its first data record's
// fields, in order, as "0001 CELL CVLS", the file control field left out.
std::string described_tags(const iso8211::Module& module) {
  std::string tags;
  for (const iso8211::FieldDescription& field : module.description.fields)
    tags += field.tag == "0000" ? "" : (tags.empty() ? "" : " ") + field.tag;
  return tags;
}

std::string record_tags(const iso8211::Module& module, std::size_t k) {
  std::string tags;
  for (const auto& [tag, bytes] : module.records.at(k).fields)
    tags += (tags.empty() ? "" : " ") + tag;
  return tags;
}

struct ShapeCase : NamedCase {
  sdts::Cel0Shape shape;
  const char* described;  // the descriptive record's fields
  const char* held;       // each data record's
};

class Cel0Shapes : public ::testing::TestWithParam<ShapeCase> {};

// Each shape as a general ISO 8211 reader reads it, under either leader
// layout: its fields where it says, the rows left out missing, a short row
// as short as it says, the rest of the module whole.
TEST_P(Cel0Shapes, AreWholeModulesOfTheirFields) {
  const ShapeCase& c = GetParam();
  sdts::Cel0Shape shape = c.shape;
  shape.rows_left_out = {1};
  shape.short_rows = {{2, 3}};
  for (sdts::Layout layout : {sdts::Layout::own_leaders, sdts::Layout::reused_leader}) {
    SCOPED_TRACE(sdts::layout_name(layout));
    iso8211::Module module;
    ASSERT_TRUE(
        iso8211::read_module(sdts::cel0_module(sdts::Grid(4, 5, 100), layout, shape), module));
    EXPECT_EQ(described_tags(module), c.described);
    ASSERT_EQ(module.records.size(), 3u);
    const std::size_t values[] = {10, 6, 10};  // row 3 of 3 values, 2 bytes each
    const char* const rows[] = {"     1", "     3", "     4"};
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(record_tags(module, k), c.held);
      EXPECT_EQ(module.records[k].field("CVLS")->size(), values[k]);
      EXPECT_EQ(module.records[k].field("CELL")->substr(5, 6), rows[k]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cel0Shapes,
    ::testing::Values(ShapeCase{{"usual fields"}, {}, "0001 CELL CVLS", "0001 CELL CVLS"},
                      ShapeCase{{"one more field"},
                                {true, false, false, {}, {}, 6, false, "CEL0"},
                                "0001 CELL ATID CVLS",
                                "0001 CELL ATID CVLS"},
                      ShapeCase{{"values before the CELL field"},
                                {false, true, false, {}, {}, 6, false, "CEL0"},
                                "0001 CVLS CELL",
                                "0001 CVLS CELL"},
                      ShapeCase{{"a described field no record holds"},
                                {false, false, true, {}, {}, 6, false, "CEL0"},
                                "0001 CELL CVLS ATID",
                                "0001 CELL CVLS"}),
    CaseName());

// An ldef module of another record identifier or label is the usual one
// with its data record so much shorter or longer: the counts move, and the
// record says what it holds.
TEST(SdtsWriter, LayerDefinitionOfAnotherShapeMovesTheCounts) {
  sdts::LdefShape narrow_id;
  narrow_id.record_id = "01";
  sdts::LdefShape longer_label;
  longer_label.layer = "ELEVATIONS IN METRES";
  EXPECT_EQ(sdts::ldef_module(470, 350, sdts::LdefShape()), sdts::ldef_module(470, 350));
  const std::string counts = "470\x1F"
                             "350\x1F";
  EXPECT_EQ(sdts::ldef_module(470, 350, narrow_id).substr(263, 8), counts);
  EXPECT_EQ(sdts::ldef_module(470, 350, longer_label).substr(277, 8), counts);

  iso8211::Module module;
  ASSERT_TRUE(iso8211::read_module(sdts::ldef_module(470, 350, narrow_id), module));
  ASSERT_EQ(module.records.size(), 1u);
  EXPECT_EQ(*module.records[0].field("0001"), "01");
  EXPECT_EQ(module.description.field("0001")->formats, "(I(2))");
  EXPECT_EQ(subfield_of(sdts::ldef_module(470, 350, longer_label), "LDEF", "LYID"),
            "ELEVATIONS IN METRES");
}

class GeneratedPair : public ::testing::TestWithParam<sdts::Layout> {};

// Converts a generated quad and checks every pixel against the grid: voids
// black, the rest the elevation mapped linearly onto 0..60000 (within the
// one unit of truncation), the first record at the top of the picture. The
// grid is large enough that the cel0 module fills the input buffer several
// times and the pixels go out in several blocks.
TEST_P(GeneratedPair, ConvertsToItsHeightField) {
  const int rows = 150, cols = 499;
  const sdts::Grid grid = sdts::synthetic_terrain(rows, cols, 7);
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(rows, cols));
  dir.write("1234cel0.ddf", sdts::cel0_module(grid, GetParam()));
  const RunResult run = run_with_pipes(dir.path(), "1234ldef.ddf\n1234cel0.ddf\nq.tga\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;

  int lowest = 9000, highest = 0, voids = 0;
  for (std::int16_t e : grid.cells) {
    if (e > -1000) {
      lowest = std::min<int>(lowest, e);
      highest = std::max<int>(highest, e);
    }
  }
  const std::string tga = dir.read("q.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(rows, cols));
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const std::string pixel = tga_layout::pixel(tga, rows, cols, y, x);
      const auto blue = static_cast<unsigned char>(pixel[0]);
      const int height = tga_layout::height(pixel);
      const int e = grid.at(y, x);
      if (e < -1000) {
        ++voids;
        EXPECT_EQ(blue, 0);
        EXPECT_EQ(height, 0);
        continue;
      }
      EXPECT_EQ(blue, 255);
      const double exact = 60000.0 * (e - lowest) / (highest - lowest);
      EXPECT_LE(std::fabs(height - exact), 1.0) << "row " << y << " col " << x;
    }
  }
  EXPECT_GT(voids, 0);  // the ragged border is there
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, GeneratedPair,
                         ::testing::Values(sdts::Layout::own_leaders, sdts::Layout::reused_leader),
                         LayoutName());

// A quad the writer makes, its elevations in metres row by row (NaN for a
// void cell) and its cell size.
struct Land {
  int rows = 0, cols = 0;
  double cell = 30;
  std::vector<double> metres;

  bool valid(int row, int col) const {
    return row >= 0 && row < rows && col >= 0 && col < cols && !std::isnan(at(row, col));
  }
  double at(int row, int col) const { return metres[static_cast<std::size_t>(row) * cols + col]; }
};

Land land_of(const sdts::Grid& grid) {
  Land land{grid.rows, grid.cols, 30, {}};
  for (std::int16_t v : grid.cells)
    land.metres.push_back(v == sdts::kVoid ? NAN : v);
  return land;
}

Land land_of(const sdts::FloatGrid& grid) {
  Land land{grid.rows, grid.cols, 10, {}};
  for (float v : grid.cells)
    land.metres.push_back(v == sdts::kFloatVoid ? NAN : v);
  return land;
}

struct LandCase : NamedCase {
  std::function<Land()> make;
  bool lake;
};

class WrittenLand : public ::testing::TestWithParam<LandCase> {};

// The land of the quads is that of hilly country: the slopes of the valid
// cells (Horn's, from the eight neighbours, with the quad's cell size) 10
// to 20 degrees on the whole, some above 35; water runs off every cell (by
// cells no higher, to the quad's border or its lake); a lake lies flat in
// one piece at the lowest elevation, inside the quad; and void surrounds
// the quad on all four sides.
TEST_P(WrittenLand, IsHillyCountryShapedAsAQuad) {
  const double kDegrees = 180 / 3.14159265358979323846;
  const Land land = GetParam().make();
  const int rows = land.rows, cols = land.cols;

  double sum = 0;
  long sloped = 0, steep = 0;
  for (int row = 1; row + 1 < rows; ++row) {
    for (int col = 1; col + 1 < cols; ++col) {
      bool whole = true;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
          whole = whole && land.valid(row + dr, col + dc);
      if (!whole)
        continue;
      auto z = [&](int dr, int dc) { return land.at(row + dr, col + dc); };
      const double east = (z(-1, 1) + 2 * z(0, 1) + z(1, 1) - z(-1, -1) - 2 * z(0, -1) - z(1, -1)) /
                          (8 * land.cell);
      const double north =
          (z(-1, -1) + 2 * z(-1, 0) + z(-1, 1) - z(1, -1) - 2 * z(1, 0) - z(1, 1)) /
          (8 * land.cell);
      const double degrees = std::atan(std::hypot(east, north)) * kDegrees;
      sum += degrees;
      ++sloped;
      steep += degrees > 35;
    }
  }
  ASSERT_GT(sloped, rows * cols / 2);
  const double mean = sum / sloped;
  RecordProperty("mean_slope", std::to_string(mean));
  RecordProperty("steep_share", std::to_string(static_cast<double>(steep) / sloped));
  EXPECT_GE(mean, 10);
  EXPECT_LE(mean, 20);
  EXPECT_GT(steep, sloped / 1000) << "cells above 35 degrees";

  // Void on all four sides: the grid's border rows and columns.
  for (int row = 0; row < rows; ++row)
    ASSERT_FALSE(land.valid(row, 0) || land.valid(row, cols - 1)) << "row " << row;
  for (int col = 0; col < cols; ++col)
    ASSERT_FALSE(land.valid(0, col) || land.valid(rows - 1, col)) << "column " << col;

  // The lowest elevation, and the valid cells water leaves the quad from:
  // those beside a void cell, and those at the lowest elevation.
  double lowest = INFINITY;
  long valid = 0;
  for (double m : land.metres) {
    if (!std::isnan(m)) {
      lowest = std::min(lowest, m);
      ++valid;
    }
  }
  std::vector<char> drains(land.metres.size(), 0);
  std::vector<int> queue;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      if (!land.valid(row, col))
        continue;
      bool edge = land.at(row, col) == lowest;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
          edge = edge || !land.valid(row + dr, col + dc);
      if (edge) {
        drains[row * cols + col] = 1;
        queue.push_back(row * cols + col);
      }
    }
  }
  // Up from there, through cells as high or higher.
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const int row = queue[k] / cols, col = queue[k] % cols;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int r = row + dr, c = col + dc;
        if (land.valid(r, c) && !drains[r * cols + c] && land.at(r, c) >= land.at(row, col)) {
          drains[r * cols + c] = 1;
          queue.push_back(r * cols + c);
        }
      }
    }
  }
  EXPECT_EQ(static_cast<long>(queue.size()), valid) << "cells in hollows water cannot leave";

  // The cells at the lowest elevation: with a lake, many, in one piece and
  // away from the void; without, a few at most.
  std::vector<int> lake;
  for (int k = 0; k < rows * cols; ++k)
    if (land.metres[k] == lowest)
      lake.push_back(k);
  if (!GetParam().lake) {
    EXPECT_LT(static_cast<long>(lake.size()), valid / 1000);
    return;
  }
  EXPECT_GT(static_cast<long>(lake.size()), valid / 500);
  std::vector<char> joined(land.metres.size(), 0);
  std::vector<int> piece = {lake[0]};
  joined[lake[0]] = 1;
  for (std::size_t k = 0; k < piece.size(); ++k) {
    const int row = piece[k] / cols, col = piece[k] % cols;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int r = row + dr, c = col + dc;
        ASSERT_TRUE(land.valid(r, c)) << "the lake touches the void";
        if (land.at(r, c) == lowest && !joined[r * cols + c]) {
          joined[r * cols + c] = 1;
          piece.push_back(r * cols + c);
        }
      }
    }
  }
  EXPECT_EQ(piece.size(), lake.size()) << "the lake is in more than one piece";
}

// The samples as make_dem writes them, the 30 m pair and the 10 m quad,
// and quads of a real 30 m quad's size and a 10 m one with a lake.
INSTANTIATE_TEST_SUITE_P(
    Quads, WrittenLand,
    ::testing::Values(
        LandCase{{"PairWestWithItsLake"},
                 [] { return land_of(sdts::neighbour_pair(360, 280, 7018, true)[0].grid); },
                 true},
        LandCase{{"PairEast"},
                 [] { return land_of(sdts::neighbour_pair(360, 280, 7018, true)[1].grid); },
                 false},
        LandCase{{"TenMetre"},
                 [] { return land_of(sdts::quad_terrain_10m(300, 240, 4010, false)); },
                 false},
        LandCase{{"TenMetreWithALake"},
                 [] { return land_of(sdts::quad_terrain_10m(300, 240, 11, true)); },
                 true},
        LandCase{{"ThirtyMetreFullSize"},
                 [] { return land_of(sdts::quad_terrain(470, 350, 12, false)); },
                 false}),
    CaseName());

}  // namespace
