// Reading the two ISO 8211 modules of an SDTS DEM transfer.
//
// An ISO 8211 record is a 24-byte leader, a directory of field entries (tag,
// field length, field position, as decimal digits) ending in a field
// terminator 0x1E, and a field area whose fields each end in 0x1E; subfields
// of variable width end in the unit terminator 0x1F. The readers here do not
// parse that structure in general: they walk the file with a few primitives,
// reading numbers at the positions where an SDTS DEM keeps them.
//
// Every primitive stops at the end of the file. A read past the last byte
// gives nothing (ReadOneByte gives 0) and leaves infile1.at_end() set, which
// is how the stages learn that a module was cut short.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "KALVERON.h"
#include "cell_values.h"
#include "console.h"
#include "diagnostics.h"
#include "iso8211.h"
#include "low16.h"

namespace {

constexpr int kFieldTerminator = 0x1E;
constexpr int kUnitTerminator = 0x1F;

// The ldef data record keeps the row count at this byte of the file, the
// column count right after it.
constexpr std::int16_t kRowCountOffset = 267;

// A decimal number as C's conversion reads it, fed one character at a time:
// leading white space, one optional sign, then digits up to the first other
// character. The number is formed in 32 bits (wrapping) and its low 16 bits
// are the value; no digit at all gives 0.
class DecimalField {
public:
  void feed(int c) {
    if (state_ == State::leading) {
      if (c == ' ' || (c >= '\t' && c <= '\r'))
        return;
      state_ = State::digits;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
    }
    if (state_ == State::digits) {
      if (c >= '0' && c <= '9') {
        magnitude_ = magnitude_ * 10u + static_cast<std::uint32_t>(c - '0');
        has_digit_ = true;
      } else {
        state_ = State::done;
      }
    }
  }

  bool has_digit() const { return has_digit_; }

  std::int16_t value() const { return low16(negative_ ? 0u - magnitude_ : magnitude_); }

private:
  enum class State { leading, digits, done };
  State state_ = State::leading;
  bool negative_ = false;
  bool has_digit_ = false;
  std::uint32_t magnitude_ = 0;
};

// A fixed-width digit field: all `width` characters are consumed (fewer at
// the end of the file) whatever they hold.
DecimalField read_fixed_field(files::InputFile& in, int width) {
  DecimalField field;
  for (int k = 0; k < width; ++k) {
    int c = in.get();
    if (c < 0)
      break;
    field.feed(c);
  }
  return field;
}

}  // namespace

// What a record that cannot be followed has wrong, as the warning says it.
const char* kalveron::stop_reason(RecordStop stop) {
  switch (stop) {
  case RecordStop::no_digits:
    return "has no digits in its record length or base address";
  case RecordStop::no_terminator:
    return "has values that do not end in a field terminator";
  case RecordStop::bad_entry_map:
    return "has an entry map whose widths are not digits from 1 to 9";
  case RecordStop::wrong_length:
    return "is longer or shorter than its leader says";
  case RecordStop::no_values_field:
    return "has no CVLS field in its directory";
  case RecordStop::not_whole_values:
    return "has a CVLS field whose length is not whole values and a terminator";
  case RecordStop::no_leader:
    return "has no leader, and no leader before it to reuse";
  case RecordStop::bad_directory:
    return "has a directory entry whose length or position is not digits";
  case RecordStop::none:
  case RecordStop::file_ended:
    break;
  }
  return "cannot be followed";
}

// ---------------------------------------------------------------------------
// Byte primitives
// ---------------------------------------------------------------------------

kalveron::BYTE kalveron::ReadOneByte(files::InputFile& someFile) {
  int c = someFile.get();
  return c < 0 ? 0 : static_cast<BYTE>(c);
}

void kalveron::strip(files::InputFile& someFile, std::int16_t ddr_bytes) {
  for (int k = 0; k < ddr_bytes; ++k)
    if (someFile.get() < 0)
      return;
}

// A fixed-width digit field: byte_number + 1 characters, all consumed
// whatever they hold (get_length(4) reads a five-digit record length or base
// address, get_length(2) a three-digit field length or position).
std::int16_t kalveron::get_length(files::InputFile& someFile, std::int16_t byte_number) {
  return read_fixed_field(someFile, byte_number + 1).value();
}

// A variable-width subfield: everything up to and including its unit
// terminator is consumed, and the characters before it converted.
std::int16_t kalveron::get_target(files::InputFile& someFile) {
  DecimalField field;
  for (;;) {
    int c = someFile.get();
    if (c < 0 || c == kUnitTerminator)
      break;
    field.feed(c);
  }
  return field.value();
}

// The first argument is the more significant byte: cell values are stored
// most significant byte first, and the caller passes the bytes in file order.
std::uint16_t kalveron::LittleEndian(BYTE low, BYTE high) {
  return static_cast<std::uint16_t>(low * 256 + high);
}

// ---------------------------------------------------------------------------
// Which module a file is
// ---------------------------------------------------------------------------

// A module whose descriptive record is well formed says which module it is:
// an ldef describes the LDEF field, a cel0 the CELL and CVLS fields. One
// that describes other fields is refused, and infile1 closed; a file whose
// start is no descriptive record at all is left to the positional reader,
// as it always was.
bool kalveron::module_describes(std::initializer_list<const char*> tags, const char* name,
                                const char* module, iso8211::DescriptiveRecord* described) {
  iso8211::DescriptiveRecord own;
  iso8211::DescriptiveRecord& record = described ? *described : own;
  constexpr std::size_t kLongestRecord = 99999;  // what a five-digit record length allows
  if (!iso8211::read_descriptive_record(infile1.peek(kLongestRecord), record))
    return true;
  for (const char* tag : tags) {
    if (!record.field(tag)) {
      infile1.close();
      diagnostics::error("%s: not a %s module", name, module);
      return false;
    }
  }
  return true;
}

// The width of a cel0 module's values, from the format of its CVLS field:
// (B(16)) the 16-bit integers of the 30 m quads, (B(32)) the IEEE single
// precision numbers of the 10 m quads. Any other format stops the run.
bool kalveron::read_cell_value_format(const char* formats) {
  if (std::strcmp(formats, "(B(16))") == 0) {
    cel0_layout.value_bytes = 2;
  } else if (std::strcmp(formats, "(B(32))") == 0) {
    cel0_layout.value_bytes = 4;
  } else {
    // The format as the report shows it: printable, and not too long.
    constexpr std::size_t kShown = 20;
    std::string shown;
    for (const char* c = formats; *c && shown.size() < kShown; ++c)
      shown += *c >= ' ' && *c <= '~' ? *c : '?';
    if (std::strlen(formats) > kShown)
      shown += "...";
    infile1.close();
    diagnostics::error("%s: cell values of the format \"%s\" cannot be read, only (B(16)) and "
                       "(B(32))",
                       cel0_name, shown.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Layer definition (ldef): the grid size
// ---------------------------------------------------------------------------

void kalveron::get_rows_cols2() {
  strip(infile1, kRowCountOffset);

  nrows = get_target(infile1);
  if (infile1.at_end()) {
    infile1.close();
    diagnostics::error("%s: not a complete layer-definition module (it ends "
                       "before the row count)",
                       ldef_name);
    return;
  }
  console::writef("\nnrows is:  %d\n", nrows);

  ncols = get_target(infile1);
  if (infile1.at_end()) {
    infile1.close();
    diagnostics::error("%s: not a complete layer-definition module (it ends "
                       "before the column count)",
                       ldef_name);
    return;
  }
  console::writef("ncols is:  %d\n", ncols);
  infile1.close();
}

// ---------------------------------------------------------------------------
// Cell values (cel0): one data record per grid row
// ---------------------------------------------------------------------------

void kalveron::strip_cel0_ddr() {
  OpenForInput(infile1, infileBuffer);
  if (diagnostics::run_stopped())
    return;
  skip_cel0_ddr();
}

// Opens the cel0 module on infile1 at its first data record.
void kalveron::skip_cel0_ddr() {
  // The first five characters of the file are the length of its data
  // descriptive record; skipping that many bytes reaches the first data
  // record.
  if (infile1.open(cel0_name)) {
    iso8211::DescriptiveRecord record;
    if (!module_describes({"CELL", "CVLS"}, cel0_name, "cell-values", &record))
      return;
    const iso8211::FieldDescription* values = record.field("CVLS");
    if (values && !read_cell_value_format(values->formats.c_str()))
      return;
    if (cel0_layout.value_bytes == 4 && !setup_float_array())
      return;
    ddr_bytes = get_length(infile1, 4);
    infile1.close();
    if (infile1.open(cel0_name)) {
      strip(infile1, ddr_bytes);
      return;
    }
  }
  diagnostics::error("%s: the file cannot be opened again", cel0_name);
}

// Record layouts, by leader identifier (dp is the base address read at bytes
// 12 to 16 of the leader):
//
//  'D'  a record with its own leader and directory whose entries have a
//       three-digit length and a three-digit position. The last entry is the
//       cell values: its length L at dp-7, its position at dp-4, the
//       directory's 0x1E at dp-1. The values start at dp + position.
//  'R'  the same with two-digit positions (length at dp-6, position and the
//       0x1E at dp-3); this leader is reused by the records that follow.
//  else a record written under a reused leader: no leader, no directory,
//       only fields. The values follow the first 0x1E after byte 8, and
//       there are as many as in the last 'D' or 'R' record.
//
// L counts the values' bytes and the field terminator after them. The next
// record is taken to start right after that terminator.
//
// A record that cannot be followed (no digit in its record length or base
// address, or values that do not end in a field terminator) or that the end
// of the file cuts short is not trusted: its row stays void, nothing of it
// counts in the range, and infile1 is closed, which ends the reading.
void kalveron::get_data(std::int16_t row_index) {
  const RecordStop stop = read_record(row_index);
  if (stop != RecordStop::none)
    end_cell_values(row_index, stop);
}

// One record into row row_index: in one of the two classic layouts of 16-bit
// values, or through its leader's directory.
kalveron::RecordStop kalveron::read_record(std::int16_t row_index) {
  if (record_follows_directory())
    return read_record_by_directory(row_index);
  const RecordStop stop = locate_cell_values();
  return stop == RecordStop::none ? read_cell_values(row_index) : stop;
}

namespace {

constexpr std::size_t kLeaderBytes = 24;

// A width of a leader's entry map: one digit from 1 to 9.
bool is_width(char c) {
  return c >= '1' && c <= '9';
}

// Why a record whose leader or directory cannot be followed ends the reading.
kalveron::RecordStop stop_for(iso8211::LayoutFault fault) {
  switch (fault) {
  case iso8211::LayoutFault::none:
    break;
  case iso8211::LayoutFault::no_digits:
    return kalveron::RecordStop::no_digits;
  case iso8211::LayoutFault::bad_entry_map:
    return kalveron::RecordStop::bad_entry_map;
  case iso8211::LayoutFault::wrong_length:
    return kalveron::RecordStop::wrong_length;
  case iso8211::LayoutFault::bad_directory:
    return kalveron::RecordStop::bad_directory;
  }
  return kalveron::RecordStop::none;
}

}  // namespace

// The classic layouts are those of the 30 m quads: 16-bit values, and an
// entry map of a three-digit length and a three-digit ('D') or two-digit
// ('R') position, or no digits there at all, where the positions were
// always taken as those. Every other record is read through its directory:
// 32-bit values, or an entry map of other widths (four-digit lengths for
// rows of more than 499 values). A record under a reused leader goes the
// way its leader went.
bool kalveron::record_follows_directory() {
  if (cel0_layout.value_bytes != 2)
    return true;
  const std::string_view start = infile1.peek(kLeaderBytes);
  if (start.size() < 7)
    return false;
  if (start[6] != 'D' && start[6] != 'R')
    return cel0_layout.by_directory;
  const char classic_position = start[6] == 'D' ? '3' : '2';
  cel0_layout.by_directory = start.size() >= kLeaderBytes && is_width(start[20]) &&
                             is_width(start[21]) &&
                             !(start[20] == '3' && start[21] == classic_position);
  return cel0_layout.by_directory;
}

// A record read whole, as its leader says (the record length, the base
// address and the entry map's widths) and its directory (the CVLS field's
// length and position). A 'R' leader's layout serves the records that
// follow it, which are field areas alone. The next record starts where the
// leader's length ends this one.
kalveron::RecordStop kalveron::read_record_by_directory(std::int16_t row_index) {
  const std::string_view start = infile1.peek(kLeaderBytes);
  if (start.size() < 7)
    return RecordStop::file_ended;  // no leader, nor a field area, is that short
  const bool own_leader = start[6] == 'D' || start[6] == 'R';
  std::size_t values_at, values_length;

  if (own_leader) {
    record_buffer.resize(kLeaderBytes);
    if (infile1.read(record_buffer.data(), kLeaderBytes) < kLeaderBytes)
      return RecordStop::file_ended;
    leader_id = record_buffer[6];
    iso8211::RecordLayout layout;
    const auto as_text = [this] {
      return std::string_view(reinterpret_cast<const char*>(record_buffer.data()),
                              record_buffer.size());
    };
    iso8211::LayoutFault fault = iso8211::read_leader(as_text(), layout);
    if (fault != iso8211::LayoutFault::none)
      return stop_for(fault);
    record_bytes = low16(static_cast<long>(layout.length));
    data_pointer = low16(static_cast<long>(layout.base));

    record_buffer.resize(layout.length);
    const std::size_t rest = layout.length - kLeaderBytes;
    if (infile1.read(record_buffer.data() + kLeaderBytes, rest) < rest)
      return RecordStop::file_ended;
    fault = iso8211::read_directory(as_text(), layout);
    if (fault != iso8211::LayoutFault::none)
      return stop_for(fault);
    const iso8211::DirectoryEntry* values = layout.entry("CVLS");
    if (!values)
      return RecordStop::no_values_field;
    data_offset = low16(static_cast<long>(values->position));
    values_at = layout.base + values->position;
    values_length = values->length;
    if (leader_id == 'R') {
      cel0_layout.reused_area = static_cast<long>(layout.length - layout.base);
      cel0_layout.reused_values_at = static_cast<long>(values->position);
      cel0_layout.reused_values_length = static_cast<long>(values->length);
    }
  } else {
    if (cel0_layout.reused_area <= 0)
      return RecordStop::no_leader;
    record_buffer.resize(static_cast<std::size_t>(cel0_layout.reused_area));
    if (infile1.read(record_buffer.data(), record_buffer.size()) < record_buffer.size())
      return RecordStop::file_ended;
    if (record_buffer.back() != kFieldTerminator)
      return RecordStop::wrong_length;
    leader_id = record_buffer.size() > 6 ? record_buffer[6] : 0;
    values_at = static_cast<std::size_t>(cel0_layout.reused_values_at);
    values_length = static_cast<std::size_t>(cel0_layout.reused_values_length);
  }

  const std::size_t width = static_cast<std::size_t>(cel0_layout.value_bytes);
  if (values_length < 1 || (values_length - 1) % width != 0)
    return RecordStop::not_whole_values;
  tempchar = record_buffer[values_at + values_length - 1];
  if (tempchar != kFieldTerminator)
    return RecordStop::no_terminator;
  return read_values_field(row_index, record_buffer.data() + values_at,
                           static_cast<long>((values_length - 1) / width));
}

// `count` values of a record read whole, into row row_index of raw_array or
// float_array, the range kept as the values are read. Values beyond the
// row's ncols cells are neither kept nor counted.
kalveron::RecordStop kalveron::read_values_field(std::int16_t row_index, const BYTE* values,
                                                 long count) {
  data_elements = low16(std::min<long>(count, INT16_MAX));
  const bool in_grid = row_index >= 0 && row_index < nrows;
  const long kept = in_grid ? std::min<long>(count, ncols) : 0;
  if (in_grid)
    longest_record = std::max(longest_record, data_elements);

  if (cel0_layout.value_bytes == 4) {
    float lowest = min_float_elevation, highest = max_float_elevation;
    float* row = in_grid && float_array ? float_array[row_index] : nullptr;
    for (long k = 0; row && k < kept; ++k, values += 4) {
      const std::uint32_t bits = std::uint32_t{values[0]} << 24 | std::uint32_t{values[1]} << 16 |
                                 std::uint32_t{values[2]} << 8 | values[3];
      float value;
      std::memcpy(&value, &bits, sizeof value);
      row[k] = value;
      if (is_valid_elevation(value)) {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
      }
    }
    min_float_elevation = lowest;
    max_float_elevation = highest;
    return RecordStop::none;
  }

  std::int16_t lowest = min_elevation, highest = max_elevation;
  if (in_grid && raw_array)
    keep_values16(values, static_cast<int>(kept), raw_array[row_index], lowest, highest);
  min_elevation = lowest;
  max_elevation = highest;
  return RecordStop::none;
}

// Stores `count` 16-bit values, most significant byte first, into `row`, and
// widens lowest..highest to the values above -1000 among them (a value
// between 0 and 9000 can move both ends, since they start at 0 and 9000);
// the others stand in as values that move neither.
void kalveron::keep_values16(const BYTE* values, int count, std::int16_t* row, std::int16_t& lowest,
                             std::int16_t& highest) {
  for (int k = 0; k < count; ++k, values += 2) {
    const std::int16_t value = low16(LittleEndian(values[0], values[1]));
    row[k] = value;
    const bool counted = value > kLowestValid;
    lowest = std::min<std::int16_t>(lowest, counted ? value : INT16_MAX);
    highest = std::max<std::int16_t>(highest, counted ? value : INT16_MIN);
  }
}

// Reads the record up to its first value: the leader and the directory's
// last entry for 'D' and 'R' records, the fields before the values for a
// record under a reused leader.
kalveron::RecordStop kalveron::locate_cell_values() {
  // The record length and base address are get_length(4) fields; whether
  // they hold a digit at all tells a record that can be followed.
  const DecimalField length_field = read_fixed_field(infile1, 5);
  record_bytes = length_field.value();
  strip(infile1, 1);
  leader_id = ReadOneByte(infile1);

  if (leader_id != 'D' && leader_id != 'R') {
    ReadOneByte(infile1);
    for (int c = infile1.get(); c >= 0 && c != kFieldTerminator;)
      c = infile1.get();
    return RecordStop::none;
  }

  // The two layouts differ by one in where the directory's last entry
  // stands, as their field positions have three digits or two.
  const bool own_leader = leader_id == 'D';
  strip(infile1, 5);
  const DecimalField base_field = read_fixed_field(infile1, 5);
  data_pointer = base_field.value();
  if (infile1.at_end())
    return RecordStop::file_ended;
  if (!length_field.has_digit() || !base_field.has_digit())
    return RecordStop::no_digits;
  strip(infile1, low16(data_pointer - (own_leader ? 24 : 23)));
  data_elements = low16((get_length(infile1, 2) - 1) / 2);
  data_offset = get_length(infile1, 2);
  if (own_leader) {
    strip(infile1, low16(data_offset + 1));
  } else {
    strip(infile1, low16(data_offset - 1));
    tempchar = ReadOneByte(infile1);
  }
  return RecordStop::none;
}

// Reads the record's data_elements values into row row_index and the field
// terminator after them. Values beyond the row's ncols cells are read, so
// that the next record is found where it starts, but neither kept nor
// counted. The range takes in the row only when the record is complete.
kalveron::RecordStop kalveron::read_cell_values(std::int16_t row_index) {
  std::int16_t* row = nullptr;
  if (raw_array && row_index >= 0 && row_index < nrows)
    row = raw_array[row_index];
  const int kept = row ? std::min<int>(std::max<int>(data_elements, 0), ncols) : 0;
  if (row)
    longest_record = std::max(longest_record, data_elements);

  // The values are read a block at a time; what the end of the file cuts off
  // reads as zero bytes, as ReadOneByte gives them. The members keep the
  // last value read.
  std::int16_t lowest = min_elevation, highest = max_elevation;
  constexpr int kValuesPerBlock = 2048;
  BYTE block[2 * kValuesPerBlock];
  for (int first = 0; first < data_elements; first += kValuesPerBlock) {
    const int count = std::min(kValuesPerBlock, data_elements - first);
    const std::size_t wanted = 2 * static_cast<std::size_t>(count);
    const std::size_t got = infile1.read(block, wanted);
    std::fill(block + got, block + wanted, BYTE{0});

    const int stored = std::clamp(kept - first, 0, count);
    if (stored > 0)
      keep_values16(block, stored, row + first, lowest, highest);
    highByte = block[wanted - 2];
    lowByte = block[wanted - 1];
    elevation_value = low16(LittleEndian(highByte, lowByte));
  }
  tempchar = ReadOneByte(infile1);

  if (infile1.at_end() || tempchar != kFieldTerminator) {
    if (row)
      std::fill_n(row, kept, kUnreadElevation);
    return infile1.at_end() ? RecordStop::file_ended : RecordStop::no_terminator;
  }
  min_elevation = lowest;
  max_elevation = highest;
  return RecordStop::none;
}

// Says why the reading ends at this record, and ends it: infile1 is closed.
void kalveron::end_cell_values(std::int16_t row_index, RecordStop stop) {
  if (infile1.read_error())
    diagnostics::warning("%s: cannot read record %d of %d (%s); it and the rows after it are void",
                         cel0_name, row_index + 1, nrows, std::strerror(infile1.read_error()));
  else if (stop == RecordStop::file_ended)
    diagnostics::warning("%s: the file ends after %d of %d rows; the rows not read are void",
                         cel0_name, row_index, nrows);
  else
    diagnostics::warning("%s: record %d of %d %s; it and the rows after it are void", cel0_name,
                         row_index + 1, nrows, stop_reason(stop));
  infile1.close();
}

// A cel0 module that holds more than the ldef's grid: records with more
// values than the grid has columns, or more records than it has rows. What
// lies beyond the grid is not read into it, and a warning names both sizes.
// The records beyond the last row are read to the end of the file, or to
// one that cannot be followed, to count them.
void kalveron::report_cell_values_beyond_the_grid() {
  if (longest_record > ncols)
    diagnostics::warning("%s: records of up to %d values for a grid of %d columns; the values "
                         "beyond column %d are left out",
                         cel0_name, longest_record, ncols, ncols);
  if (!infile1.is_open() || infile1.peek().empty())
    return;
  long records = nrows;
  do {
    ++records;
    if (read_record(nrows) != RecordStop::none)  // a row outside the grid: nothing is kept
      break;
  } while (!infile1.peek().empty());
  diagnostics::warning("%s: %ld records for a grid of %d rows; the records beyond row %d are left "
                       "out",
                       cel0_name, records, nrows, nrows);
}
