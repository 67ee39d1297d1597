// One cel0 data record into its grid row: in the two classic layouts of the
// 30 m quads, walked with the byte primitives, or read whole through its
// leader's directory; and the row of the grid a record belongs in.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "converter/KALVERON.h"
#include "converter/cell_values.h"
#include "converter/decimal_field.h"
#include "converter/float_values.h"
#include "converter/iso8211.h"
#include "converter/low16.h"
#include "converter/row_numbers.h"
#include "converter/values16.h"
#include "platform/diagnostics.h"

using decimal_field::DecimalField;
using decimal_field::read_fixed_field;

namespace {

constexpr int kFieldTerminator = 0x1E;

}  // namespace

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

// Whether a record's directory holds only fields the descriptive record
// describes, each once, in any order: a directory that names CVLS twice,
// or a field the module does not describe, is no record of this module. A
// field described may be missing from a record (an optional one). With no
// description, any directory does.
bool holds_the_described_fields(const iso8211::RecordLayout& layout,
                                const std::vector<std::string>& described) {
  if (described.empty())
    return true;
  for (auto entry = layout.entries.begin(); entry != layout.entries.end(); ++entry) {
    if (std::find(described.begin(), described.end(), entry->tag) == described.end())
      return false;
    for (auto other = layout.entries.begin(); other != entry; ++other)
      if (other->tag == entry->tag)
        return false;
  }
  return true;
}

// Whether the bytes of `count` big-endian single-precision numbers hold
// fewer elevations than numbers no elevation is: an elevation in metres,
// the void and fill values among them, lies between 2^-16 and 2^25 in
// magnitude; 16-bit elevations read in pairs as such numbers give tiny
// ones, huge ones or none at all. Zeros tell neither.
bool fewer_elevations_than_not(const kalveron::BYTE* bytes, std::size_t count) {
  long elevations = 0, others = 0;
  for (std::size_t k = 0; k < count; ++k, bytes += 4) {
    const std::uint32_t bits = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                               std::uint32_t{bytes[2]} << 8 | bytes[3];
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    if ((bits & 0x7FFFFFFF) == 0)
      continue;
    if (exponent >= 127 - 16 && exponent < 127 + 25)
      ++elevations;
    else
      ++others;
  }
  return elevations < others;
}

// Whether the values of a CVLS field `length` bytes long (`values`, their
// terminator after them) are of the other width than the format says: the
// format names the wrong width, and the record cannot be read at its own.
// Only a field that holds a row of `cols` values at the other width and
// not at its own can be. A field of 16-bit values is told by its length
// alone; one of 32-bit values only where its bytes, read as such numbers,
// are not elevations: a short row of 32-bit values is one whatever its
// length (half the row's among them).
bool read_as_other_width(const kalveron::BYTE* values, std::size_t length, std::size_t width,
                         int cols) {
  const std::size_t other = width == 2 ? 4 : 2;
  if (cols <= 0 || length - 1 == width * static_cast<std::size_t>(cols) ||
      length - 1 != other * static_cast<std::size_t>(cols))
    return false;
  return width == 2 || fewer_elevations_than_not(values, (length - 1) / 4);
}

// Whether the four bytes at `at` are the tag.
bool tag_at(std::string_view record, std::size_t at, const char* tag) {
  return std::memcmp(record.data() + at, tag, 4) == 0;
}

// Whether a directory of `entry` bytes an entry, which the record's base
// address `base` (at most its size) ends, is whole entries ended by 0x1E,
// the CELL and the CVLS fields among them.
bool holds_cell_and_values(std::string_view record, std::size_t base, std::size_t entry) {
  if (record[base - 1] != kFieldTerminator || (base - 1 - kLeaderBytes) % entry != 0)
    return false;
  bool cell = false, values = false;
  for (std::size_t at = kLeaderBytes; at < base - 1; at += entry) {
    cell = cell || tag_at(record, at, "CELL");
    values = values || tag_at(record, at, "CVLS");
  }
  return cell && values;
}

// Whether a directory of the classic entry map (`entry` bytes an entry, a
// four-character tag first), whose record starts with `record` and has the
// base address `base`, holds its fields in another order than the classic
// layouts read: the CELL and CVLS fields both there, but not the last two
// fields in that order. Another field between them, after them, or the
// values before the CELL field. A record whose directory is not all there,
// is not whole entries ended by 0x1E, or has no CELL or no CVLS field, is
// read as it always was.
bool of_another_shape(std::string_view record, std::size_t base, std::size_t entry) {
  if (base < kLeaderBytes + 1 + 2 * entry || record.size() < base)
    return false;
  const std::size_t last = base - 1 - entry;  // the directory ends in 0x1E
  if (tag_at(record, last, "CVLS") && tag_at(record, last - entry, "CELL"))
    return false;  // the classic shape, as every record of the 30 m quads has it
  return holds_cell_and_values(record, base, entry);
}

// Whether a reused leader's directory (whole, its CELL and CVLS fields
// there, of the classic entry map) is other than the classic one, whose
// records after it the classic layout reads: the record identifier of 6 or
// 7 characters, then the CELL and the CVLS fields, and nothing else. (The
// classic layout takes the CELL field of a record under a reused leader to
// begin by byte 7 of it, where a record identifier of six characters and
// its terminator end.)
bool reused_of_another_shape(std::string_view record, std::size_t base, std::size_t entry) {
  if (base < kLeaderBytes + 1 + 2 * entry || record.size() < base ||
      !holds_cell_and_values(record, base, entry))
    return false;
  std::size_t id_length = 0;  // with its terminator
  for (std::size_t k = kLeaderBytes + 4; k < kLeaderBytes + 7; ++k)
    id_length = id_length * 10 + static_cast<std::size_t>(record[k] - '0');
  const bool classic =
      base - 1 - kLeaderBytes == 3 * entry && tag_at(record, kLeaderBytes, "0001") &&
      tag_at(record, kLeaderBytes + entry, "CELL") &&
      tag_at(record, kLeaderBytes + 2 * entry, "CVLS") && id_length >= 7 && id_length <= 8;
  return !classic;
}

// Whether a record that starts with `start` (7 bytes at least) has a leader
// of its own: its leader identifier at byte 6. Under a reused leader
// (`reusing`), a field area whose byte 6 happens to be one is told apart by
// its first five bytes, which a leader's record length makes digits.
bool has_own_leader(std::string_view start, bool reusing) {
  if (start[6] != 'D' && start[6] != 'R')
    return false;
  if (!reusing)
    return true;
  for (std::size_t k = 0; k < 5; ++k)
    if (start[k] < '0' || start[k] > '9')
      return false;
  return true;
}

// The base address of a leader of at least 17 bytes: five digits, or 0
// where it is not.
std::size_t base_address(std::string_view leader) {
  std::size_t base = 0;
  for (std::size_t k = 12; k < 17; ++k) {
    const char c = leader[k];
    if (c < '0' || c > '9')
      return 0;
    base = base * 10 + static_cast<std::size_t>(c - '0');
  }
  return base;
}

}  // namespace

// The classic layouts are those of the 30 m quads: 16-bit values, and an
// entry map of a three-digit length and a three-digit ('D') or two-digit
// ('R') position, or no digits there at all, where the positions were
// always taken as those, and the CELL and CVLS fields last in the
// directory. Every other record is read through its directory: 32-bit
// values, an entry map of other widths (four-digit lengths for rows of
// more than 499 values), or fields of another order or number. A record
// under a reused leader goes the way its leader went.
bool kalveron::record_follows_directory() {
  if (cel0_layout.value_bytes != 2)
    return true;
  const std::string_view start = infile1.peek(kLeaderBytes);
  if (start.size() < 7)
    return false;
  if (!has_own_leader(start, cel0_layout.by_directory && cel0_layout.reused_area > 0))
    return cel0_layout.by_directory;
  const char classic_position = start[6] == 'D' ? '3' : '2';
  if (start.size() < kLeaderBytes || !is_width(start[20]) || !is_width(start[21])) {
    cel0_layout.by_directory = false;
  } else if (start[20] != '3' || start[21] != classic_position) {
    cel0_layout.by_directory = true;
  } else {
    const std::size_t base = base_address(start);
    const std::size_t entry = 4 + 3 + static_cast<std::size_t>(classic_position - '0');
    const std::string_view record = infile1.peek(base);
    cel0_layout.by_directory =
        start[23] == '4' && (start[6] == 'R' ? reused_of_another_shape(record, base, entry)
                                             : of_another_shape(record, base, entry));
  }
  return cel0_layout.by_directory;
}

// A record read whole, as its leader says (the record length, the base
// address and the entry map's widths) and its directory (the CVLS field's
// length and position). A 'R' leader's layout serves the records that
// follow it, which are field areas alone. The next record starts where the
// leader's length ends this one.
kalveron::RecordStop kalveron::read_record_by_directory(std::int16_t record_row) {
  const std::string_view start = infile1.peek(kLeaderBytes);
  if (start.size() < 7)
    return RecordStop::file_ended;  // no leader, nor a field area, is that short
  const bool own_leader = has_own_leader(start, cel0_layout.reused_area > 0);
  std::size_t values_at, values_length, cell_at, cell_length;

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
    if (!holds_the_described_fields(layout, cel0_layout.fields))
      return RecordStop::wrong_fields;
    const iso8211::DirectoryEntry* cell = layout.entry("CELL");
    cell_at = cell ? layout.base + cell->position : 0;
    cell_length = cell ? cell->length : 0;
    data_offset = low16(static_cast<long>(values->position));
    values_at = layout.base + values->position;
    values_length = values->length;
    if (leader_id == 'R') {
      cel0_layout.reused_area = static_cast<long>(layout.length - layout.base);
      cel0_layout.reused_values_at = static_cast<long>(values->position);
      cel0_layout.reused_values_length = static_cast<long>(values->length);
      cel0_layout.reused_cell_at = static_cast<long>(cell ? cell->position : 0);
      cel0_layout.reused_cell_length = static_cast<long>(cell_length);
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
    cell_at = static_cast<std::size_t>(cel0_layout.reused_cell_at);
    cell_length = static_cast<std::size_t>(cel0_layout.reused_cell_length);
  }

  const std::size_t width = static_cast<std::size_t>(cel0_layout.value_bytes);
  if (values_length < 1 || (values_length - 1) % width != 0 ||
      read_as_other_width(record_buffer.data() + values_at, values_length, width, ncols))
    return RecordStop::not_whole_values;
  tempchar = record_buffer[values_at + values_length - 1];
  if (tempchar != kFieldTerminator)
    return RecordStop::no_terminator;
  const std::string_view cell_field(reinterpret_cast<const char*>(record_buffer.data()) + cell_at,
                                    cell_length > 0 ? cell_length - 1 : 0);
  return read_values_field(placed_row(cell_field, record_row), record_buffer.data() + values_at,
                           static_cast<long>((values_length - 1) / width));
}

// `count` values of a record read whole, into row row_index of raw_array or
// float_array, the range kept as the values are read. Values beyond the
// row's ncols cells are neither kept nor counted.
kalveron::RecordStop kalveron::read_values_field(std::int16_t record_row, const BYTE* values,
                                                 long count) {
  data_elements = low16(std::min<long>(count, INT16_MAX));
  const bool in_grid = record_row >= 0 && record_row < nrows;
  const long kept = in_grid ? std::min<long>(count, ncols) : 0;
  if (in_grid) {
    longest_record = std::max(longest_record, data_elements);
    keep_shortest(data_elements);
  }

  if (in_grid)
    start_row(record_row, kept);
  if (cel0_layout.value_bytes == 4) {
    static const float_values::Keep keep = float_values::best();
    if (in_grid && float_array)
      keep(values, kept, float_array[record_row], min_float_elevation, max_float_elevation);
    return RecordStop::none;
  }

  std::int16_t lowest = lowest_valid, highest = highest_valid;
  if (in_grid && raw_array)
    keep_values16(values, static_cast<int>(kept), raw_array[record_row], lowest, highest);
  keep_range16(lowest, highest);
  return RecordStop::none;
}

// Stores `count` 16-bit values, most significant byte first, into `row`, and
// widens lowest..highest to the values above -1000 among them; the others
// stand in as values that move neither.
void kalveron::keep_values16(const BYTE* values, int count, std::int16_t* row, std::int16_t& lowest,
                             std::int16_t& highest) {
  static const values16::Keep keep = values16::best();
  keep(values, count, row, lowest, highest);
}

namespace {

// The cells of a row that hold no elevation, as each grid marks them.
void make_void(std::int16_t* cells, std::size_t count) {
  std::fill_n(cells, count, kUnreadElevation);
}
void make_void(float* cells, std::size_t count) {
  std::fill_n(cells, count, std::numeric_limits<float>::quiet_NaN());
}

}  // namespace

// The grids' rows are not written when they are made: the first record
// placed in a row makes its cells beyond the record's `kept` values void,
// and the reading's end makes void the rows no record reached. Every cell
// is so written once before the heights are computed, void unless a
// record's value has been stored in it, and later records in the same row
// overwrite only their own values.
void kalveron::start_row(std::int16_t record_row, long kept) {
  std::vector<bool>& written = cel0_layout.rows_written;
  const std::size_t rows = static_cast<std::size_t>(std::max<int>(nrows, 0)) + 1;
  if (written.size() != rows)
    written.resize(rows, false);
  if (written[record_row])
    return;
  written[record_row] = true;
  const std::size_t from = static_cast<std::size_t>(std::max<long>(kept, 0));
  const std::size_t cols = static_cast<std::size_t>(std::max<int>(ncols, 0));
  if (raw_array && raw_array[record_row] && from < cols)
    make_void(raw_array[record_row] + from, cols - from);
  if (float_array && float_array[record_row] && from < cols)
    make_void(float_array[record_row] + from, cols - from);
}

// Every row not yet written, the spare row among them, made void.
void kalveron::void_rows_not_read() {
  const int rows = std::max<int>(nrows, 0);
  for (int i = 0; i <= rows; ++i)
    start_row(static_cast<std::int16_t>(i), 0);
}

// The fewest values a record of the grid has had.
void kalveron::keep_shortest(long count) {
  if (cel0_layout.shortest_record < 0 || count < cel0_layout.shortest_record)
    cel0_layout.shortest_record = count;
}

namespace {

// Appends the next `count` bytes of `file` to `bytes`: fewer where the file
// ends.
void append_from(files::InputFile& file, std::size_t count, std::string& bytes) {
  file.take(count, [&bytes](std::string_view part) { bytes.append(part); });
}

}  // namespace

// `count` bytes of infile1 into `bytes`, as strip() would skip them.
void kalveron::keep_bytes(std::int16_t count, std::string& bytes) {
  if (count > 0)
    append_from(infile1, static_cast<std::size_t>(count), bytes);
}

// The range of the valid elevations read so far, lowest..highest: as it
// is, and widened by the starting values of min_elevation and max_elevation
// (0 and 9000), as those have always been kept during the reading.
void kalveron::keep_range16(std::int16_t lowest, std::int16_t highest) {
  lowest_valid = lowest;
  highest_valid = highest;
  min_elevation = std::min(min_elevation, lowest);
  max_elevation = std::max(max_elevation, highest);
}

namespace {

// Appends the bytes up to and including the next field terminator, or up
// to the end of the file: a block of the bytes read ahead at a time.
void keep_through_terminator(files::InputFile& file, std::string& bytes) {
  for (;;) {
    const std::string_view ahead = file.peek(1);
    if (ahead.empty()) {
      file.get();  // finds the end, and says so
      return;
    }
    const std::size_t terminator = ahead.find(static_cast<char>(kFieldTerminator));
    append_from(file, terminator == std::string_view::npos ? ahead.size() : terminator + 1, bytes);
    if (terminator != std::string_view::npos)
      return;
  }
}

}  // namespace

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

  // The bytes before the values are kept: the last field of them is the
  // CELL field, which gives the record's row.
  std::string& before_values = cel0_layout.cell_bytes;
  before_values.clear();
  if (leader_id != 'D' && leader_id != 'R') {
    before_values += static_cast<char>(ReadOneByte(infile1));
    keep_through_terminator(infile1, before_values);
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
    keep_bytes(low16(data_offset + 1), before_values);
  } else {
    keep_bytes(low16(data_offset - 1), before_values);
    tempchar = ReadOneByte(infile1);
    before_values += static_cast<char>(tempchar);
  }
  return RecordStop::none;
}

// Reads the record's data_elements values into row row_index and the field
// terminator after them. Values beyond the row's ncols cells are read, so
// that the next record is found where it starts, but neither kept nor
// counted. The range takes in the row only when the record is complete; a
// record the end of the file cuts short is no row's: its row is left for
// the end of the reading to make void with the rows no record gave. One
// the file ends before, whose row number was never read, touches no row.
kalveron::RecordStop kalveron::read_cell_values(std::int16_t record_row) {
  std::int16_t* row = nullptr;
  if (raw_array && record_row >= 0 && record_row < nrows)
    row = raw_array[record_row];
  if (row)
    longest_record = std::max(longest_record, data_elements);
  if (infile1.at_end())
    row = nullptr;
  const int kept = row ? std::min<int>(std::max<int>(data_elements, 0), ncols) : 0;
  if (row)
    start_row(record_row, kept);

  // The values are read a block at a time, straight from the bytes read
  // ahead where a whole block is there; else copied, and what the end of the
  // file cuts off reads as zero bytes, as ReadOneByte gives them. The
  // members keep the last value read.
  std::int16_t lowest = lowest_valid, highest = highest_valid;
  constexpr int kValuesPerBlock = 2048;
  BYTE block[2 * kValuesPerBlock];
  for (int first = 0; first < data_elements; first += kValuesPerBlock) {
    const int count = std::min(kValuesPerBlock, data_elements - first);
    const std::size_t wanted = 2 * static_cast<std::size_t>(count);
    const std::string_view ahead = infile1.peek(wanted);
    const bool read_ahead = ahead.size() >= wanted;
    const BYTE* bytes = read_ahead ? reinterpret_cast<const BYTE*>(ahead.data()) : block;
    if (!read_ahead) {
      const std::size_t got = infile1.read(block, wanted);
      std::fill(block + got, block + wanted, BYTE{0});
    }
    const int stored = std::clamp(kept - first, 0, count);
    if (stored > 0)
      keep_values16(bytes, stored, row + first, lowest, highest);
    highByte = bytes[wanted - 2];
    lowByte = bytes[wanted - 1];
    elevation_value = low16(LittleEndian(highByte, lowByte));
    if (read_ahead)
      infile1.skip(wanted);
  }
  tempchar = ReadOneByte(infile1);

  if (infile1.at_end() || tempchar != kFieldTerminator) {
    if (row) {
      std::fill_n(row, kept, kUnreadElevation);
      cel0_layout.rows_written[record_row] = false;
    }
    return infile1.at_end() ? RecordStop::file_ended : RecordStop::no_terminator;
  }
  if (row)
    keep_shortest(data_elements);
  keep_range16(lowest, highest);
  return RecordStop::none;
}

// The row a record of the grid belongs in, by the row number (ROWI) of its
// CELL field: a record is placed in its own row whatever its place in the
// module. One whose row number cannot be read, lies outside the grid or
// repeats an earlier record's is left out (nrows: no row), and reported. A
// module whose records carry no row numbers, and the records beyond the
// grid, are placed in their order.
std::int16_t kalveron::placed_row(std::string_view cell_field, std::int16_t record_row) {
  if (!cel0_layout.has_row_numbers || record_row < 0 || infile1.at_end())
    return record_row;  // a record the end of the file cuts short is reported as such
  // A record after the grid's count of them may still be one of its rows
  // (an earlier one repeated a row): it is placed where it is free, and
  // left out silently, as beyond the grid, where not.
  const bool beyond = record_row >= nrows;
  std::string_view text = iso8211::subfield_at(cel0_layout.row_number, cell_field);
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  text =
      first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
  long row = 0;
  bool digits = !text.empty() && text.size() <= 9;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    row = digits ? row * 10 + (c - '0') : row;
  }
  std::string why;
  if (!digits)
    why = "has no row number (ROWI) that can be read";
  else if (row < 1 || row > nrows)
    why = "gives row " + std::to_string(row) + ", outside the grid's " + std::to_string(nrows) +
          " rows";
  else if (cel0_layout.rows_placed.size() == static_cast<std::size_t>(nrows) &&
           cel0_layout.rows_placed[row - 1])
    why = "gives row " + std::to_string(row) + ", which an earlier record gave";
  if (why.empty()) {
    if (cel0_layout.rows_placed.size() != static_cast<std::size_t>(nrows))
      cel0_layout.rows_placed.resize(nrows, false);
    cel0_layout.rows_placed[row - 1] = true;
    cel0_layout.placed_beyond += beyond;
    return static_cast<std::int16_t>(row - 1);
  }
  if (beyond)
    return nrows;
  if (++cel0_layout.left_out <= kRowNumberReports)
    diagnostics::warning("%s: record %d of %d %s; it is left out", cel0_name, record_row + 1, nrows,
                         why.c_str());
  return nrows;
}
