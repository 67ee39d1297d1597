// Bad, truncated and hostile input, tried end to end with the built program:
// every case ends with a one-line message on standard error, a defined exit
// status and a defined output file (or none), never a hang or a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const char kNames[] = "1234ldef.ddf\n1234cel0.ddf\nout.tga\n";

sdts::Grid quad(int rows, int cols) {
  return sdts::synthetic_terrain(rows, cols, 3);
}

using tga_layout::is_void;
using tga_layout::pixel;

int lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// --- Truncated cell values -----------------------------------------------------

// A quad of 4 rows of 5 cells in one of the four cel0 layouts: 30 m or 10 m,
// own leaders or one reused leader.
struct CutCase : NamedCase {
  sdts::Layout layout;
  bool ten_metre;
};

class TruncatedCellValues : public ::testing::TestWithParam<CutCase> {
protected:
  static constexpr int rows = 4, cols = 5;
  // The module of the first m rows.
  std::string module(int m) const {
    if (GetParam().ten_metre) {
      sdts::FloatGrid first(m, cols);
      std::copy_n(ten_metre.cells.begin(), m * cols, first.cells.begin());
      return sdts::cel0_module(first, GetParam().layout);
    }
    sdts::Grid first(m, cols);
    std::copy_n(thirty_metre.cells.begin(), m * cols, first.cells.begin());
    return sdts::cel0_module(first, GetParam().layout);
  }
  bool valid(int y, int x) const {
    return GetParam().ten_metre ? ten_metre.at(y, x) > -1000 : thirty_metre.at(y, x) > -1000;
  }
  const sdts::Grid thirty_metre = quad(rows, cols);
  const sdts::FloatGrid ten_metre = sdts::synthetic_terrain_10m(rows, cols, 3);
};

// Every offset is cut; where starting a process is slow (Windows, Wine) every
// fifth, and those at and beside each record's end.
#ifdef _WIN32
constexpr std::size_t kCutStride = 5;
#else
constexpr std::size_t kCutStride = 1;
#endif

bool near_a_record_end(std::size_t cut, const std::vector<std::size_t>& record_end) {
  for (std::size_t end : record_end)
    if (cut + 1 >= end && cut <= end + 1)
      return true;
  return false;
}

// Cut the cel0 module at every offset: the rows before the cut convert, the
// rest are void, one warning says where the file ended, exit status 1.
TEST_P(TruncatedCellValues, ConvertsTheRowsBeforeTheCut) {
  const std::string whole = module(rows);
  // Where each record ends: the module of the first m rows.
  std::vector<std::size_t> record_end;
  for (int m = 0; m <= rows; ++m)
    record_end.push_back(module(m).size());
  ASSERT_EQ(record_end.back(), whole.size());

  // A module not an eighth of the grid's values is refused before the grids
  // are made. A cut that short leaves no descriptive record to say that the
  // values are 4 bytes wide: they count as 2.
  const std::size_t least = rows * cols * 2 / 8;
  ASSERT_LT(least, record_end[0]);

  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(rows, cols));
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    if (cut % kCutStride != 0 && !near_a_record_end(cut, record_end) && cut != least)
      continue;
    SCOPED_TRACE("cut at " + std::to_string(cut));
    dir.write("1234cel0.ddf", whole.substr(0, cut));
    ::remove(dir.file("out.tga").c_str());
    const RunResult run = run_with_pipes(dir.path(), kNames);
    const std::string tga = dir.read("out.tga");
    if (cut < least) {
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(run.err, "kalveron: 1234cel0.ddf: a file of " + std::to_string(cut) +
                             " bytes cannot hold the 4 rows of 5 values 1234ldef.ddf gives\n");
      EXPECT_FALSE(dir.exists("out.tga"));
      continue;
    }
    ASSERT_EQ(tga.size(), tga_layout::file_size(rows, cols));

    int complete = 0;
    while (complete < rows && record_end[complete + 1] <= cut)
      ++complete;
    if (cut == whole.size()) {
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.err, "");
      continue;
    }
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("kalveron: 1234cel0.ddf: ", 0), 0u) << run.err;
    if (cut >= record_end[0]) {
      EXPECT_EQ(run.err, "kalveron: 1234cel0.ddf: the file ends after " + std::to_string(complete) +
                             " of 4 rows; the rows not read are void\n");
    }
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        EXPECT_EQ(is_void(pixel(tga, rows, cols, y, x)), y >= complete || !valid(y, x))
            << "row " << y << " col " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TruncatedCellValues,
    ::testing::Values(CutCase{{"own leaders"}, sdts::Layout::own_leaders, false},
                      CutCase{{"reused leader"}, sdts::Layout::reused_leader, false},
                      CutCase{{"10 m own leaders"}, sdts::Layout::own_leaders, true},
                      CutCase{{"10 m reused leader"}, sdts::Layout::reused_leader, true}),
    CaseName());

// --- Records missing ---------------------------------------------------------------

// A module of `rows` rows of 3 values, some records not written (those of
// `left_out`, counted from 0), its last `cut` bytes cut off. The rows the
// records give convert, each in the row its row number gives; only the
// rows no record gave are void, and the warning names them (counted from
// 1), or, where they are the rows after the records read, says so.
struct MissingCase : NamedCase {
  int rows;
  std::vector<int> left_out;
  std::size_t cut;
  std::string err;
};

class MissingRecords : public ::testing::TestWithParam<std::tuple<MissingCase, CutCase>> {};

TEST_P(MissingRecords, VoidOnlyTheRowsNoRecordGave) {
  const MissingCase& c = std::get<0>(GetParam());
  const CutCase& layout = std::get<1>(GetParam());
  constexpr int cols = 3;
  sdts::Grid thirty_metre(c.rows, cols);
  sdts::FloatGrid ten_metre(c.rows, cols);
  for (int y = 0; y < c.rows; ++y)
    for (int x = 0; x < cols; ++x) {
      thirty_metre.at(y, x) = static_cast<std::int16_t>(100 + 10 * y + x);
      ten_metre.at(y, x) = 100.25f + 10 * y + x;
    }
  sdts::Cel0Shape shape;
  shape.rows_left_out = c.left_out;
  std::string cel0 = layout.ten_metre ? sdts::cel0_module(ten_metre, layout.layout, shape)
                                      : sdts::cel0_module(thirty_metre, layout.layout, shape);
  cel0.resize(cel0.size() - c.cut);

  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(c.rows, cols));
  dir.write("1234cel0.ddf", cel0);
  const RunResult run = run_with_pipes(dir.path(), kNames);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: 1234cel0.ddf: " + c.err + "\n");
  const std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(c.rows, cols));
  for (int y = 0; y < c.rows; ++y) {
    const bool given = std::find(c.left_out.begin(), c.left_out.end(), y) == c.left_out.end() &&
                       !(c.cut > 0 && y == c.rows - 1);
    for (int x = 0; x < cols; ++x)
      EXPECT_EQ(is_void(pixel(tga, c.rows, cols, y, x)), !given) << "row " << y << " col " << x;
  }
}

const MissingCase kMissingCases[] = {
    {{"row 2 of 3"},
     3,
     {1},
     0,
     "the file ends after 2 of 3 records; no record gave row 2, which is void"},
    {{"row 1 of 3"},
     3,
     {0},
     0,
     "the file ends after 2 of 3 records; no record gave row 1, which is void"},
    {{"rows 2 and 4 of 5"},
     5,
     {1, 3},
     0,
     "the file ends after 3 of 5 records; no record gave rows 2 and 4, which are void"},
    {{"seven rows of ten"},
     10,
     {0, 1, 2, 4, 5, 7, 8},
     0,
     "the file ends after 3 of 10 records; no record gave rows 1, 2, 3, 5, 6 and 2 more, which "
     "are void"},
    {{"row 2 of 4 and the last record cut short"},
     4,
     {1},
     3,
     "the file ends after 2 of 4 records; no record gave rows 2 and 4, which are void"},
    // The rows after the records read: as a module cut short says it.
    {{"the last row"}, 3, {2}, 0, "the file ends after 2 of 3 rows; the rows not read are void"},
};

const CutCase kCutLayouts[] = {
    {{"own leaders"}, sdts::Layout::own_leaders, false},
    {{"reused leader"}, sdts::Layout::reused_leader, false},
    {{"10 m own leaders"}, sdts::Layout::own_leaders, true},
    {{"10 m reused leader"}, sdts::Layout::reused_leader, true},
};

INSTANTIATE_TEST_SUITE_P(
    Table, MissingRecords,
    ::testing::Combine(::testing::ValuesIn(kMissingCases), ::testing::ValuesIn(kCutLayouts)),
    [](const ::testing::TestParamInfo<std::tuple<MissingCase, CutCase>>& test) {
      return identifier(std::get<0>(test.param).name) + identifier(std::get<1>(test.param).name);
    });

// --- 10 m records that do not say what they hold ---------------------------------

// A 10 m module of 3 rows of 4 values with one thing wrong in it. A record
// that cannot be followed keeps its row and the rows after it void, with one
// warning naming it; a format that cannot be read stops the run before any
// output.
struct BadRecordCase : NamedCase {
  sdts::Layout layout;
  std::string from, to;  // the first `from` in the second record becomes `to`
  int rows_read;         // -1: the run stops, nothing is written
  std::string err;
};

class BadTenMetreModule : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadTenMetreModule, SaysWhatIsWrong) {
  const BadRecordCase& c = GetParam();
  const sdts::FloatGrid grid = sdts::synthetic_terrain_10m(3, 4, 5);
  sdts::FloatGrid first(1, 4);
  std::copy_n(grid.cells.begin(), 4, first.cells.begin());
  std::string cel0 = sdts::cel0_module(grid, c.layout);
  // The second record starts where the module of the first row ends; the
  // descriptive record is changed where `to` names a format.
  const std::size_t second = sdts::cel0_module(first, c.layout).size();
  const std::size_t at = c.to.find("(") == 0 ? cel0.find(c.from) : cel0.find(c.from, second);
  ASSERT_NE(at, std::string::npos);
  cel0.replace(at, c.from.size(), c.to);

  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(3, 4));
  dir.write("1234cel0.ddf", cel0);
  const RunResult run = run_with_pipes(dir.path(), kNames);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: 1234cel0.ddf: " + c.err + "\n");
  if (c.rows_read < 0) {
    EXPECT_FALSE(dir.exists("out.tga"));
    return;
  }
  const std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(3, 4));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(is_void(pixel(tga, 3, 4, y, x)), y >= c.rows_read || grid.at(y, x) < -1000)
          << "row " << y << " col " << x;
}

const char kSecondRecordVoid[] = "; it and the rows after it are void";

INSTANTIATE_TEST_SUITE_P(
    Table, BadTenMetreModule,
    ::testing::Values(
        BadRecordCase{{"entry map width 0"},
                      sdts::Layout::own_leaders,
                      "   3304",
                      "   0304",
                      1,
                      std::string("record 2 of 3 has an entry map whose widths are not digits "
                                  "from 1 to 9") +
                          kSecondRecordVoid},
        BadRecordCase{{"entry map not digits"},
                      sdts::Layout::own_leaders,
                      "   3304",
                      "   3x04",
                      1,
                      std::string("record 2 of 3 has an entry map whose widths are not digits "
                                  "from 1 to 9") +
                          kSecondRecordVoid},
        BadRecordCase{{"record longer than its leader says"},
                      sdts::Layout::own_leaders,
                      "00105",
                      "00106",
                      1,
                      std::string("record 2 of 3 is longer or shorter than its leader says") +
                          kSecondRecordVoid},
        BadRecordCase{{"record shorter than its leader says"},
                      sdts::Layout::own_leaders,
                      "00105",
                      "00104",
                      1,
                      std::string("record 2 of 3 is longer or shorter than its leader says") +
                          kSecondRecordVoid},
        BadRecordCase{{"CVLS length not whole values"},
                      sdts::Layout::own_leaders,
                      "CVLS017",
                      "CVLS016",
                      1,
                      std::string("record 2 of 3 has a CVLS field whose length is not whole "
                                  "values and a terminator") +
                          kSecondRecordVoid},
        BadRecordCase{{"no CVLS field"},
                      sdts::Layout::own_leaders,
                      "CVLS017",
                      "CVLX017",
                      1,
                      std::string("record 2 of 3 has no CVLS field in its directory") +
                          kSecondRecordVoid},
        BadRecordCase{{"format of other values"},
                      sdts::Layout::reused_leader,
                      "(B(32))",
                      "(A(32))",
                      -1,
                      "cell values of the format \"(A(32))\" cannot be read, only (B(16)) and "
                      "(B(32))"}),
    CaseName());

// --- Layer definitions that give no grid ---------------------------------------------

struct LdefCase : NamedCase {
  std::string ldef;
  std::string message;
};

class BadLayerDefinition : public ::testing::TestWithParam<LdefCase> {};

TEST_P(BadLayerDefinition, StopsBeforeAnyGridOrOutput) {
  const LdefCase& c = GetParam();
  TempDir dir;
  dir.write("1234ldef.ddf", c.ldef);
  dir.write("1234cel0.ddf", sdts::cel0_module(quad(3, 3), sdts::Layout::own_leaders));
  const RunResult run = run_with_pipes(dir.path(), kNames);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: 1234ldef.ddf: " + c.message + "\n");
  EXPECT_FALSE(dir.exists("out.tga"));
  // The run ends there: no further question, then the closing lines.
  EXPECT_EQ(run.out.find("cel0.ddf module"), std::string::npos);
  EXPECT_TRUE(ends_with_closing(run.out)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadLayerDefinition,
    ::testing::Values(
        LdefCase{
            {"empty"}, "", "not a complete layer-definition module (it ends before the row count)"},
        LdefCase{{"a module cut before the row count"},
                 sdts::ldef_module(3, 3).substr(0, 267),
                 "not a complete layer-definition module (it ends before the row count)"},
        LdefCase{{"a module cut before the row count's terminator"},
                 sdts::ldef_module(3, 3).substr(0, 268),
                 "not a complete layer-definition module (it ends before the row count)"},
        LdefCase{{"a module cut before the column count's terminator"},
                 sdts::ldef_module(3, 3).substr(0, 270),
                 "not a complete layer-definition module (it ends before the column count)"},
        // A file that does not begin as a module and gives no counts where
        // they stand is none.
        LdefCase{{"a text file"},
                 "root:x:0:0:root:/root:/bin/bash\n"
                 "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n",
                 "not an ISO 8211 module"},
        LdefCase{{"shorter than 267 bytes"}, std::string(266, '.'), "not an ISO 8211 module"},
        LdefCase{{"no terminator after the column count"},
                 ldef_with_counts("470\x1F"
                                  "350"),
                 "not an ISO 8211 module"},
        LdefCase{{"negative rows"},
                 ldef_with_counts("-3\x1F"
                                  "4\x1F"),
                 "a grid of -3 rows and 4 columns cannot be made"},
        LdefCase{{"negative columns"},
                 ldef_with_counts("3\x1F"
                                  "-4\x1F"),
                 "a grid of 3 rows and -4 columns cannot be made"},
        // Neither wrapped to 16 bits (1234567 to -10617, 65556 to 20) nor read.
        LdefCase{{"oversized count"},
                 ldef_with_counts("1234567\x1F"
                                  "4\x1F"),
                 "a row count beyond 32767, more than a grid can hold"},
        LdefCase{{"row count that wraps to a small one"},
                 ldef_with_counts("65556\x1F"
                                  "4\x1F"),
                 "a row count beyond 32767, more than a grid can hold"},
        LdefCase{{"column count beyond 32767"},
                 ldef_with_counts("3\x1F"
                                  "32768\x1F"),
                 "a column count beyond 32767, more than a grid can hold"},
        // The same where the counts are read from their subfields.
        LdefCase{{"row count beyond 32767 in an ldef of another shape"},
                 sdts::ldef_module(40000, 4, {"01", "ELEVATIONS"}),
                 "a row count beyond 32767, more than a grid can hold"},
        LdefCase{{"column count beyond 32767 in an ldef of another shape"},
                 sdts::ldef_module(3, 40000, {"01", "ELEVATIONS"}),
                 "a column count beyond 32767, more than a grid can hold"}),
    CaseName());

// --- Counts that disagree with the cell values ----------------------------------------

TEST(WrongCounts, MoreRowsThanRecordsLeavesTheRestVoid) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(5, 4));
  dir.write("1234cel0.ddf", sdts::cel0_module(quad(3, 4), sdts::Layout::reused_leader));
  const RunResult run = run_with_pipes(dir.path(), kNames);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(
      run.err,
      "kalveron: 1234cel0.ddf: the file ends after 3 of 5 rows; the rows not read are void\n");
  const std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(5, 4));
  for (int y = 3; y < 5; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_TRUE(is_void(pixel(tga, 5, 4, y, x)));
}

// A grid of other counts than the cel0 module's records: what the counts ask
// for is read, the rest of a short row is void; records or values beyond the
// grid are left out with a warning naming both sizes, exit status 1. The
// TGA is written in every case.
struct MismatchCase : NamedCase {
  int rows, cols;   // the ldef's counts; the cel0 holds 4 records of 6 values
  std::string err;  // standard error, "" for none
};

class MismatchedPair : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(MismatchedPair, ConvertsTheGridAndSaysWhatWasLeftOut) {
  const MismatchCase& c = GetParam();
  const sdts::Grid grid = quad(4, 6);
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(c.rows, c.cols));
  dir.write("1234cel0.ddf", sdts::cel0_module(grid, sdts::Layout::own_leaders));
  const RunResult run = run_with_pipes(dir.path(), kNames);
  EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1);
  EXPECT_EQ(run.err, c.err);
  const std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(c.rows, c.cols));
  for (int y = 0; y < c.rows; ++y)
    for (int x = 0; x < c.cols; ++x)
      EXPECT_EQ(is_void(pixel(tga, c.rows, c.cols, y, x)), x >= 6 || grid.at(y, x) < -1000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MismatchedPair,
    ::testing::Values(
        MismatchCase{{"more columns than values"},
                     4,
                     8,
                     "kalveron: 1234cel0.ddf: records of as few as 6 values for a grid of 8 "
                     "columns; the cells beyond them are void\n"},
        MismatchCase{{"fewer rows than records"},
                     2,
                     6,
                     "kalveron: 1234cel0.ddf: 4 records for a grid of 2 rows; the records "
                     "beyond row 2 are left out\n"},
        MismatchCase{{"fewer columns than values"},
                     4,
                     3,
                     "kalveron: 1234cel0.ddf: records of up to 6 values for a grid of 3 "
                     "columns; the values beyond column 3 are left out\n"},
        MismatchCase{{"a smaller grid"},
                     3,
                     4,
                     "kalveron: 1234cel0.ddf: records of up to 6 values for a grid of 4 "
                     "columns; the values beyond column 4 are left out\n"
                     "kalveron: 1234cel0.ddf: 4 records for a grid of 3 rows; the records "
                     "beyond row 3 are left out\n"}),
    CaseName());

// The largest counts the format holds, in either direction, without any
// counter wrapping in 16 bits.
TEST(LargestCounts, ThirtyTwoThousandRowsOrColumns) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(32767, 3));
  dir.write("1234cel0.ddf",
            sdts::cel0_module(sdts::Grid(32767, 3, 100), sdts::Layout::reused_leader));
  RunResult run = run_with_pipes(dir.path(), kNames, 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::string tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(32767, 3));
  EXPECT_EQ(tga.substr(12, 4), std::string("\x03\x00\xFF\x7F", 4));

  dir.write("1234ldef.ddf", sdts::ldef_module(2, 32767));
  sdts::Grid wide(2, 32767, 100);
  wide.at(1, 32766) = sdts::kVoid;
  dir.write("1234cel0.ddf", sdts::cel0_module(wide, sdts::Layout::own_leaders));
  run = run_with_pipes(dir.path(), kNames, 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  tga = dir.read("out.tga");
  ASSERT_EQ(tga.size(), tga_layout::file_size(2, 32767));
  EXPECT_EQ(tga.substr(12, 4), std::string("\xFF\x7F\x02\x00", 4));
  EXPECT_FALSE(is_void(pixel(tga, 2, 32767, 0, 32766)));
  EXPECT_TRUE(is_void(pixel(tga, 2, 32767, 1, 32766)));
}

// --- A module that is not the one asked for --------------------------------------

// The cel0 given for the ldef (as when a script's lines shift after a typo)
// or the ldef for the cel0: the run stops before reading it, nothing is
// written.
TEST(ModuleKind, TheOtherModuleIsRefusedEitherWayRound) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(3, 3));
  dir.write("1234cel0.ddf", sdts::cel0_module(quad(3, 3), sdts::Layout::own_leaders));
  RunResult run = run_with_pipes(dir.path(), "missing.ddf\n1234cel0.ddf\nout.tga\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: missing.ddf: no such file\n"
                     "kalveron: 1234cel0.ddf: not a layer-definition module\n");
  EXPECT_EQ(run.out.find("nrows"), std::string::npos);
  EXPECT_TRUE(ends_with_closing(run.out));

  run = run_with_pipes(dir.path(), "1234ldef.ddf\n1234ldef.ddf\nout.tga\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: 1234ldef.ddf: not a cell-values module\n");
  EXPECT_EQ(run.out.find("max_elevation"), std::string::npos);
  EXPECT_TRUE(ends_with_closing(run.out));
  EXPECT_FALSE(dir.exists("out.tga"));
}

// --- Standard input that ends -------------------------------------------------

struct EndOfInputCase : NamedCase {
  std::string input;
  std::string err;  // all of standard error
};

class EndOfInput : public ::testing::TestWithParam<EndOfInputCase> {};

// Input ends at a question: a message, exit status 1, and an output file
// that was never named is neither created nor emptied.
TEST_P(EndOfInput, AtEachQuestion) {
  const EndOfInputCase& c = GetParam();
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(3, 3));
  dir.write("1234cel0.ddf", sdts::cel0_module(quad(3, 3), sdts::Layout::own_leaders));
  dir.write("out.tga", "old");
  const RunResult run = run_with_pipes(dir.path(), c.input);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(dir.read("out.tga"), "old");
  EXPECT_TRUE(ends_with_closing(run.out)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndOfInput,
    ::testing::Values(
        EndOfInputCase{{"no line at all"},
                       "",
                       "kalveron: standard input ended before the ldef file was named\n"},
        EndOfInputCase{{"after a name that does not open"},
                       "missing.ddf\n",
                       "kalveron: missing.ddf: no such file\n"
                       "kalveron: standard input ended before the ldef file was named\n"},
        EndOfInputCase{{"after the ldef"},
                       "1234ldef.ddf\n",
                       "kalveron: standard input ended before the cel0 file was named\n"},
        EndOfInputCase{{"after the cel0"},
                       "1234ldef.ddf\n1234cel0.ddf\n",
                       "kalveron: standard input ended before the output file was named; "
                       "nothing was written\n"}),
    CaseName());

// The last name may end without a line break.
TEST(EndOfInputAfterName, LastLineWithoutLineBreakIsAName) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(3, 3));
  dir.write("1234cel0.ddf", sdts::cel0_module(quad(3, 3), sdts::Layout::own_leaders));
  const RunResult run = run_with_pipes(dir.path(), "1234ldef.ddf\n1234cel0.ddf\nout.tga");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(dir.read("out.tga").size(), tga_layout::file_size(3, 3));
}

// --- Output that cannot be written, memory that cannot be had -----------------

TEST(Output, FullDiskIsReported) {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(3, 3));
  dir.write("1234cel0.ddf", sdts::cel0_module(quad(3, 3), sdts::Layout::own_leaders));
  const RunResult run = run_with_pipes(dir.path(), "1234ldef.ddf\n1234cel0.ddf\n/dev/full\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "kalveron: /dev/full: the file could not be written completely (No space left on "
            "device)\n");
  EXPECT_TRUE(ends_with_closing(run.out)) << run.out;
}

// The grids are made once the cel0 module has shown that it can hold them;
// under a limit of 30 MB the three grids of 3000 x 3000 (54 MB) cannot be.
TEST(Memory, GridsThatDoNotFitAreReported) {
#ifdef KALVERON_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(3000, 3000));
  dir.write("1234cel0.ddf",
            sdts::cel0_module(sdts::Grid(3000, 375, 100), sdts::Layout::reused_leader));
  dir.write("out.tga", "the image of an earlier run");
  const RunResult run = run_process(
      dir.path(), {"/bin/sh", "-c", std::string("ulimit -v 30000 && exec ") + KALVERON_EXE}, kNames,
      30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: not enough memory for the grids of 3000 rows and 3000 columns\n");
  EXPECT_EQ(run.out.find("output TGA file"), std::string::npos);
  EXPECT_EQ(dir.read("out.tga"), "the image of an earlier run");
#endif
}

// A module that opened at its prompt but cannot be opened again when its stage
// reads it (removed in between): the open is refused by a preloaded library.
struct ReopenCase : NamedCase {
  const char* file;
  int refused_open;  // which open of it fails: the prompt's is the first
};

class RefusedReopen : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(RefusedReopen, StopsWithoutOutput) {
  const ReopenCase& c = GetParam();
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(3, 3));
  dir.write("1234cel0.ddf", sdts::cel0_module(quad(3, 3), sdts::Layout::own_leaders));
  const RunResult run = run_process(
      dir.path(),
      {"/usr/bin/env", std::string("LD_PRELOAD=") + REFUSE_OPEN_LIB,
       std::string("KALVERON_REFUSE_OPEN=") + c.file + ":" + std::to_string(c.refused_open),
       "ASAN_OPTIONS=verify_asan_link_order=0", KALVERON_SHARED_EXE},
      kNames);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, std::string("kalveron: ") + c.file + ": the file cannot be opened again\n");
  EXPECT_EQ(run.out.find("max_elevation"), std::string::npos);
  EXPECT_EQ(run.out.find("output TGA file"), std::string::npos);
  EXPECT_NE(run.out.find("Done\n"), std::string::npos);
  EXPECT_FALSE(dir.exists("out.tga"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedReopen,
    ::testing::Values(ReopenCase{{"ldef before its counts"}, "1234ldef.ddf", 2},
                      ReopenCase{{"cel0 before its record length"}, "1234cel0.ddf", 2},
                      ReopenCase{{"cel0 before its records"}, "1234cel0.ddf", 3}),
    CaseName());

}  // namespace
