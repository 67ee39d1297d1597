// The module writer used for fixtures, sample data and the benchmark: what it
// writes must convert to the height field its grid describes.
#include <gtest/gtest.h>

#include <cmath>

#include "iso8211.h"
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
                                {true, false, false, {}, {}},
                                "0001 CELL ATID CVLS",
                                "0001 CELL ATID CVLS"},
                      ShapeCase{{"values before the CELL field"},
                                {false, true, false, {}, {}},
                                "0001 CVLS CELL",
                                "0001 CVLS CELL"},
                      ShapeCase{{"a described field no record holds"},
                                {false, false, true, {}, {}},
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

}  // namespace
