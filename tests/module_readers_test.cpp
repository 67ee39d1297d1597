// The layer-definition and cell-values readers on small hand-built modules,
// and on modules of the other shapes ISO 8211 allows, end to end.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "test_support.h"

using namespace testing_support;

namespace {

// --- Layer definition --------------------------------------------------------

// The two counts, each ended by 0x1F, and the rest of the record.
std::string ldef_with(const std::string& rows, const std::string& cols) {
  return ldef_with_counts(
      Bytes().text(rows).byte(UT).text(cols).byte(UT).text("UL").byte(FT).str());
}

struct CountFields : NamedCase {
  const char* rows_field;
  const char* cols_field;
  int rows, cols;
};

class LayerDefinitionCounts : public ::testing::TestWithParam<CountFields> {};

TEST_P(LayerDefinitionCounts, AreReadAndReported) {
  const CountFields& c = GetParam();
  StageFixture stage;
  stage.open(ldef_with(c.rows_field, c.cols_field));
  stage.converter.get_rows_cols2();
  EXPECT_EQ(stage.converter.nrows, c.rows);
  EXPECT_EQ(stage.converter.ncols, c.cols);
  EXPECT_EQ(stage.console.text(), "\nnrows is:  " + std::to_string(c.rows) +
                                      "\nncols is:  " + std::to_string(c.cols) + "\n");
  EXPECT_FALSE(stage.converter.infile1.is_open());
  EXPECT_FALSE(diagnostics::run_stopped());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerDefinitionCounts,
    ::testing::Values(CountFields{{"plain counts"}, "470", "350", 470, 350},
                      CountFields{{"leading zeros and blanks"}, "00470", "  350", 470, 350},
                      CountFields{{"largest count"}, "+32767", "499", 32767, 499}),
    CaseName());

// A module that ends before both counts are complete stops the run.
TEST(LayerDefinition, IncompleteModuleStopsTheRun) {
  const std::string whole = ldef_with("470", "350");
  const std::size_t second_terminator = whole.find('\x1F', whole.find('\x1F') + 1);
  for (std::size_t length : {std::size_t(0), std::size_t(100), std::size_t(267), std::size_t(270),
                             std::size_t(271), second_terminator}) {
    SCOPED_TRACE(length);
    StageFixture stage;
    stage.open(whole.substr(0, length));
    stage.converter.get_rows_cols2();
    EXPECT_TRUE(diagnostics::run_stopped());
    EXPECT_FALSE(stage.converter.infile1.is_open());
  }
  StageFixture complete;
  complete.open(whole.substr(0, second_terminator + 1));
  complete.converter.get_rows_cols2();
  EXPECT_FALSE(diagnostics::run_stopped());
}

// An ldef whose counts stand elsewhere than byte 267 gives the grid its
// subfields NROW and NCOL say: the dialogue reports and draws what it does
// for the usual ldef of that grid.
struct LdefShapeCase : NamedCase {
  sdts::LdefShape shape;
};

class LayerDefinitionOfAnotherShape : public ::testing::TestWithParam<LdefShapeCase> {};

TEST_P(LayerDefinitionOfAnotherShape, GivesTheGridOfItsSubfields) {
  const std::string cel0 =
      sdts::cel0_module(sdts::synthetic_terrain(20, 30, 4), sdts::Layout::own_leaders);
  const DialogueRun usual = run_dialogue(sdts::ldef_module(20, 30), cel0);
  const DialogueRun other = run_dialogue(sdts::ldef_module(20, 30, GetParam().shape), cel0);
  ASSERT_EQ(usual.image.size(), tga_layout::file_size(20, 30));
  EXPECT_EQ(other.run.exit_status, 0);
  EXPECT_EQ(other.run.err, "");
  EXPECT_EQ(other.run.out, usual.run.out);
  EXPECT_EQ(other.image, usual.image);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerDefinitionOfAnotherShape,
    ::testing::Values(LdefShapeCase{{"record identifier of two digits"}, {"01", "ELEVATIONS"}},
                      LdefShapeCase{{"record identifier of eight digits"},
                                    {"00000001", "ELEVATIONS"}},
                      LdefShapeCase{{"shorter label"}, {"     1", "ELEV"}},
                      LdefShapeCase{{"longer label"}, {"     1", "ELEVATIONS IN METRES"}}),
    CaseName());

// A cel0 whose records hold their fields in another shape ISO 8211 allows,
// read by their tags as each directory gives them: the dialogue reports
// and draws what it does for the usual module of that grid. 30 m quads of
// three-digit field lengths and of four (rows of 700 values), 10 m quads,
// both layouts.
struct Cel0ShapeCase : NamedCase {
  sdts::Cel0Shape shape;
};

enum class QuadKind { thirty_metre, thirty_metre_wide, ten_metre };

const char* quad_kind_name(QuadKind kind) {
  const char* const names[] = {"ThirtyMetre", "ThirtyMetreWide", "TenMetre"};
  return names[static_cast<int>(kind)];
}

// The kind as GoogleTest prints a case's parameters (and CTest names it).
void PrintTo(QuadKind kind, std::ostream* os) {
  *os << quad_kind_name(kind);
}

class CellValuesOfAnotherShape
    : public ::testing::TestWithParam<std::tuple<Cel0ShapeCase, QuadKind, sdts::Layout>> {};

TEST_P(CellValuesOfAnotherShape, GiveTheGridOfTheUsualShape) {
  const auto& [c, kind, layout] = GetParam();
  const int rows = kind == QuadKind::thirty_metre_wide ? 6 : 20;
  const int cols = kind == QuadKind::thirty_metre_wide ? 700 : 30;
  const auto module = [&](const sdts::Cel0Shape& shape) {
    return kind == QuadKind::ten_metre
               ? sdts::cel0_module(sdts::synthetic_terrain_10m(rows, cols, 4), layout, shape)
               : sdts::cel0_module(sdts::synthetic_terrain(rows, cols, 4), layout, shape);
  };
  const std::string ldef = sdts::ldef_module(rows, cols);
  const DialogueRun usual = run_dialogue(ldef, module({}));
  const DialogueRun other = run_dialogue(ldef, module(c.shape));
  ASSERT_EQ(usual.image.size(), tga_layout::file_size(rows, cols));
  EXPECT_EQ(other.run.exit_status, 0);
  EXPECT_EQ(other.run.err, "");
  EXPECT_EQ(other.run.out, usual.run.out);
  EXPECT_EQ(other.image, usual.image);
}

std::string shape_case_name(
    const ::testing::TestParamInfo<std::tuple<Cel0ShapeCase, QuadKind, sdts::Layout>>& info) {
  return identifier(std::get<0>(info.param).name) + quad_kind_name(std::get<1>(info.param)) +
         sdts::layout_name(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellValuesOfAnotherShape,
    ::testing::Combine(
        ::testing::Values(
            Cel0ShapeCase{{"one more field"}, {true, false, false, {}, {}, 6, false, "CEL0"}},
            Cel0ShapeCase{{"values before the CELL field"},
                          {false, true, false, {}, {}, 6, false, "CEL0"}},
            Cel0ShapeCase{{"a described field no record holds"},
                          {false, false, true, {}, {}, 6, false, "CEL0"}},
            Cel0ShapeCase{{"a field before the CELL field"},
                          {false, false, false, {}, {}, 6, true, "CEL0"}},
            Cel0ShapeCase{{"a record identifier of one digit"},
                          {false, false, false, {}, {}, 1, false, "CEL0"}},
            Cel0ShapeCase{{"a record identifier of eight"},
                          {false, false, false, {}, {}, 8, false, "CEL0"}},
            Cel0ShapeCase{{"no record identifier"},
                          {false, false, false, {}, {}, 0, false, "CEL0"}},
            // Under a reused leader the CELL field of each record after it
            // begins before byte 7, in its first subfield.
            Cel0ShapeCase{{"a record identifier of two and a module name of one letter"},
                          {false, false, false, {}, {}, 2, false, "C"}},
            // A field area whose byte 6 is a leader's 'D': the identifier's four
            // digits and terminator, then the ATID field's "DD".
            Cel0ShapeCase{{"a field before the CELL field after an identifier of four"},
                          {false, false, false, {}, {}, 4, true, "CEL0"}}),
        ::testing::Values(QuadKind::thirty_metre, QuadKind::thirty_metre_wide, QuadKind::ten_metre),
        ::testing::Values(sdts::Layout::own_leaders, sdts::Layout::reused_leader)),
    shape_case_name);

// An ldef of the usual shape whose LDEF field lost a terminator before
// its counts, or has one too many, is no guide to where they are: they are
// read at the fixed position, as they always were.
TEST(LayerDefinitionOfTheUsualShape, WithATerminatorLostOrAddedIsReadAtTheFixedPosition) {
  const std::string cel0 =
      sdts::cel0_module(sdts::synthetic_terrain(20, 30, 4), sdts::Layout::own_leaders);
  const std::string ldef = sdts::ldef_module(20, 30);
  const std::size_t label = ldef.find("ELEVATIONS");
  std::string lost = ldef, added = ldef;
  lost[label - 1] = ' ';  // the terminator after CMNM
  added[label + 4] = '\x1F';
  const DialogueRun usual = run_dialogue(ldef, cel0);
  ASSERT_EQ(usual.image.size(), tga_layout::file_size(20, 30));
  for (const std::string& damaged : {lost, added}) {
    const DialogueRun run = run_dialogue(damaged, cel0);
    EXPECT_EQ(run.run.exit_status, 0);
    EXPECT_EQ(run.run.out, usual.run.out);
    EXPECT_EQ(run.image, usual.image);
  }
}

// --- Cell values ---------------------------------------------------------------

// A 'D' record: leader with base address 45, a directory of two entries
// (0001: 7 bytes at 0; CVLS: the values at 7) and the field area.
std::string d_record(const std::vector<int>& values, int count_in_directory = -1) {
  const int count = count_in_directory < 0 ? static_cast<int>(values.size()) : count_in_directory;
  char length[16];
  std::snprintf(length, sizeof length, "%03d", 2 * count + 1);
  Bytes record;
  record.text("00000 D     00045   3304");                                        // leader
  record.text("0001007000").text(std::string("CVLS") + length + "007").byte(FT);  // directory
  record.text("     1").byte(FT);                                                 // 0001
  for (int v : values)
    record.value16(v);
  return record.byte(FT).str();
}

// Sets up a converter with a grid of rows x cols and the given module bytes
// as its open cel0 stream.
struct CellValues : StageFixture {
  CellValues(int rows, int cols, const std::string& bytes) {
    converter.nrows = static_cast<std::int16_t>(rows);
    converter.ncols = static_cast<std::int16_t>(cols);
    converter.setup_array(converter.nrows, converter.ncols);
    open(bytes);
  }
  std::vector<int> row(int i) const {
    return std::vector<int>(converter.raw_array[i], converter.raw_array[i] + converter.ncols);
  }
};

std::vector<int> ramp(int count) {
  std::vector<int> values;
  for (int j = 0; j < count; ++j)
    values.push_back(3 * j - 100);
  return values;
}

// Base address 37; bytes 30-32 hold the field length 941 and 33-35 the
// position 012: 470 values from byte 49, then one terminator.
TEST(CellValues, DRecordLayout) {
  const std::vector<int> values = ramp(470);
  Bytes record;
  record.text("00000 D     00037").repeat(13, '.').text("941012").byte(FT).repeat(12, '.');
  for (int v : values)
    record.value16(v);
  record.byte(FT).text("#");
  ASSERT_EQ(record.size(), 49u + 940 + 2);

  CellValues stage(1, 470, record.str());
  stage.converter.get_data(0);
  EXPECT_EQ(stage.converter.data_pointer, 37);
  EXPECT_EQ(stage.converter.data_elements, 470);
  EXPECT_EQ(stage.converter.data_offset, 12);
  EXPECT_EQ(stage.converter.tempchar, FT);
  EXPECT_EQ(stage.row(0), values);
  EXPECT_EQ(stage.converter.min_elevation, -100);
  EXPECT_EQ(stage.converter.max_elevation, 3 * 469 - 100);
  EXPECT_EQ(stage.converter.infile1.get(), '#');
}

// Base address 36; bytes 30-32 hold 941, bytes 33-35 hold '1', '2' and the
// directory's terminator: position 12, byte 47 is the terminator before the
// values, which start at byte 48. Two records written under that reused
// leader follow: fields only, values after the first terminator.
TEST(CellValues, RRecordThenRecordsUnderTheReusedLeader) {
  const std::vector<int> first = ramp(470);
  Bytes module;
  module.text("00000 R     00036").repeat(13, '.').text("94112").byte(FT).repeat(11, '.').byte(FT);
  for (int v : first)
    module.value16(v);
  module.byte(FT);
  for (int row : {2, 3}) {
    module.text("     " + std::to_string(row))
        .byte(FT)
        .text("CEL0")
        .byte(UT)
        .text("     1")
        .byte(FT);
    for (int v : first)
      module.value16(v + row);
    module.byte(FT);
  }
  module.text("#");

  CellValues stage(3, 470, module.str());
  stage.converter.get_data(0);
  EXPECT_EQ(stage.converter.data_offset, 12);
  EXPECT_EQ(stage.converter.data_elements, 470);
  EXPECT_EQ(stage.row(0), first);
  for (int row : {1, 2}) {
    stage.converter.get_data(static_cast<std::int16_t>(row));
    std::vector<int> expected = first;
    for (int& v : expected)
      v += row + 1;
    EXPECT_EQ(stage.row(row), expected);
  }
  EXPECT_EQ(stage.converter.infile1.get(), '#');
  EXPECT_FALSE(stage.converter.infile1.at_end());
}

struct RangeCase : NamedCase {
  std::vector<int> values;
  int min_elevation;
  int max_elevation;
};

class Range : public ::testing::TestWithParam<RangeCase> {};

// Every value is stored; only values above -1000 move the range, which
// starts at min 9000 and max 0.
TEST_P(Range, OnlyValuesAboveMinus1000Count) {
  const RangeCase& c = GetParam();
  CellValues stage(1, static_cast<int>(c.values.size()), d_record(c.values));
  stage.converter.get_data(0);
  EXPECT_EQ(stage.row(0), c.values);
  EXPECT_EQ(stage.converter.min_elevation, c.min_elevation);
  EXPECT_EQ(stage.converter.max_elevation, c.max_elevation);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Range,
    ::testing::Values(RangeCase{{"first value sets both ends"}, {5000}, 5000, 5000},
                      RangeCase{{"minus 1000 takes no part"}, {-1000}, 9000, 0},
                      RangeCase{{"minus 999 takes part"}, {-999}, -999, 0},
                      RangeCase{{"void marker"}, {-32767}, 9000, 0},
                      RangeCase{{"true minimum and maximum"}, {10, 8999, 300, -1000}, 10, 8999},
                      RangeCase{{"all above 9000"}, {9500, 12000}, 9000, 12000},
                      RangeCase{{"all negative"}, {-5, -999, -1}, -999, 0}),
    CaseName());

TEST(CellValues, ExtraValuesAreReadButNotKeptAndShortRecordsLeaveVoid) {
  const std::string module = d_record({100, 200, 300, 9999, -500}) + d_record({400, 500});
  CellValues stage(2, 3, module);
  stage.converter.get_data(0);
  stage.converter.get_data(1);
  EXPECT_EQ(stage.row(0), (std::vector<int>{100, 200, 300}));
  EXPECT_EQ(stage.row(1), (std::vector<int>{400, 500, -32767}));
  EXPECT_EQ(stage.converter.max_elevation, 500);  // 9999 was not counted
  EXPECT_EQ(stage.converter.min_elevation, 100);  // nor -500
}

TEST(CellValues, FirstRecordWithoutLeaderReadsNoValues) {
  const std::string module =
      Bytes().text("     1").byte(FT).text("CEL0").byte(FT).value16(700).byte(FT).str();
  CellValues stage(1, 2, module);
  stage.converter.get_data(0);
  EXPECT_EQ(stage.converter.data_elements, 0);
  EXPECT_EQ(stage.row(0), (std::vector<int>{-32767, -32767}));
}

// A record cut short stops at the end of the file, never past it. A record
// that is not complete is not trusted: its row stays void, nothing of it
// counts in the range, and the reading ends (infile1 is closed). The cuts
// fall in the leader, the base address, the directory, the field before the
// values, the values, and right before the last terminator; the end-to-end
// suite cuts whole modules at every byte.
TEST(CellValues, TruncatedRecordLeavesItsRowVoidAndEndsTheReading) {
  const std::string whole = d_record({100, 200, 300});
  ASSERT_EQ(whole.size(), 59u);
  for (std::size_t length : {0, 3, 14, 30, 48, 53, 58}) {
    SCOPED_TRACE(length);
    CellValues stage(1, 3, whole.substr(0, length));
    stage.converter.get_data(0);
    EXPECT_FALSE(stage.converter.infile1.is_open());
    EXPECT_EQ(stage.row(0), (std::vector<int>{-32767, -32767, -32767}));
    EXPECT_EQ(stage.converter.min_elevation, 9000);
    EXPECT_EQ(stage.converter.max_elevation, 0);
    EXPECT_EQ(diagnostics::exit_status(), 1);
  }
}

// Records whose layout cannot be followed end the reading the same way.
TEST(CellValues, RecordsThatCannotBeFollowedEndTheReading) {
  std::string blank_base = d_record({100, 200});
  blank_base.replace(12, 5, "     ");
  std::string blank_length = d_record({100, 200});
  blank_length.replace(0, 5, "     ");
  std::string long_field = d_record({100, 200});
  long_field.replace(38, 3, "007");  // three values claimed, two there
  for (const std::string& bad : {blank_base, blank_length, long_field}) {
    CellValues stage(2, 2, d_record({10, 20}) + bad + d_record({30, 40}));
    stage.converter.get_data(0);
    stage.converter.get_data(1);
    EXPECT_FALSE(stage.converter.infile1.is_open());
    EXPECT_EQ(stage.row(0), (std::vector<int>{10, 20}));
    EXPECT_EQ(stage.row(1), (std::vector<int>{-32767, -32767}));
    EXPECT_EQ(stage.converter.max_elevation, 20);
  }
}

}  // namespace
