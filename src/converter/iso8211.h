// ISO 8211 records read in general. The data descriptive record that opens
// every module says which fields its records hold, by tag, and the format of
// each: it tells a layer-definition module from a cell-values module, and
// how wide a cell value is. Small modules (the catalog, the spatial
// reference) are read whole, record by record, field by field.
#ifndef KALVERON_ISO8211_H
#define KALVERON_ISO8211_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace iso8211 {

// One field the module's data records can hold.
struct FieldDescription {
  std::string tag;      // "LDEF", "CELL", "CVLS", ...
  std::string labels;   // the subfield labels, as "MODN!RCID!NAME!TYPE!FILE"
  std::string formats;  // the format controls, as "(B(16))"
};

struct DescriptiveRecord {
  std::vector<FieldDescription> fields;

  // The description of the field `tag`, or nullptr.
  const FieldDescription* field(std::string_view tag) const;
};

// Whether a file that starts with `start` starts as an ISO 8211 module
// does: with a record length of five digits (blanks allowed). Fewer than
// five bytes are not judged: a module cut that short is told by where its
// reading ends.
bool begins_as_module(std::string_view start);

// Reads the descriptive record at the start of `bytes`. False when the bytes
// do not begin with a complete, well-formed one: a 24-byte leader with the
// identifier 'L', a record length and base address in digits, an entry map
// of digit widths, and a directory of whole entries ending in 0x1E whose
// fields lie inside the record.
bool read_descriptive_record(std::string_view bytes, DescriptiveRecord& record);

// Where a record's fields lie, from its leader and directory: the record's
// length, the base address of its field area, the widths of the entry map,
// and each field's tag and its position and length in the field area.
struct DirectoryEntry {
  std::string tag;
  std::size_t position = 0, length = 0;
};

struct RecordLayout {
  std::size_t length = 0, base = 0;
  std::size_t length_width = 0, position_width = 0, tag_width = 0;
  std::vector<DirectoryEntry> entries;

  // The entry of the field `tag`, or nullptr.
  const DirectoryEntry* entry(std::string_view tag) const;
};

// What keeps a leader or a directory from being followed.
enum class LayoutFault {
  none,
  no_digits,      // a record length or base address that is not digits
  bad_entry_map,  // an entry map width that is 0 or not a digit
  wrong_length,   // a directory or a field beyond what the leader says
  bad_directory,  // an entry whose length or position is not digits
};

// Reads the 24-byte leader at the start of `leader`: the record length, the
// base address and the entry map.
LayoutFault read_leader(std::string_view leader, RecordLayout& layout);

// Reads the directory of a whole record (`record` is layout.length bytes)
// whose leader read_leader has read into `layout`.
LayoutFault read_directory(std::string_view record, RecordLayout& layout);

// A data record: its fields in order, each a tag and its bytes (the field
// terminator left off).
struct DataRecord {
  std::vector<std::pair<std::string, std::string>> fields;

  // The bytes of the field `tag`, or nullptr.
  const std::string* field(std::string_view tag) const;
};

// The field `tag` of the first data record of the module that `bytes`
// begin with, its terminator left off: a view into `bytes`, which tells
// where in the module each of its subfields stands. False when the
// descriptive record (read into `description`) or the whole first data
// record after it cannot be read, or that record holds no such field.
bool first_record_field(std::string_view bytes, std::string_view tag,
                        DescriptiveRecord& description, std::string_view& field);

// A whole module: its descriptive record and every data record, those under
// a reused leader ('R') laid out as their leader's. False when the bytes
// are not a module whose records can all be followed.
struct Module {
  DescriptiveRecord description;
  std::vector<DataRecord> records;
};
bool read_module(std::string_view bytes, Module& module);

// The subfields of a field's bytes, as its description's labels name them
// and its format controls lay them out (fixed widths, or each ended by the
// unit terminator 0x1F): label and text, in order. Empty when the format
// controls cannot be read.
std::vector<std::pair<std::string, std::string>> subfields(const FieldDescription& description,
                                                           std::string_view bytes);

// Whether a field's bytes are exactly the subfields its description labels:
// none missing (the bytes end before a subfield that is not ended by the
// unit terminator before it) and none left over. False when the format
// controls cannot be read.
bool holds_its_subfields(const FieldDescription& description, std::string_view bytes);

// Where the last subfield labelled `label` stands in a field: the widths of
// the subfields up to it (0: ended by the unit terminator), found once for
// the many records of a module. `found` is false when no subfield has the
// label or the format controls cannot be read.
struct SubfieldPosition {
  std::vector<std::size_t> widths;  // the first `index` subfields' and its own
  bool found = false;
};
SubfieldPosition position_of(const FieldDescription& description, std::string_view label);

// The text of the subfield at `position` in a field's bytes, as subfields()
// gives it: "" where the bytes end before it or it was not found.
std::string_view subfield_at(const SubfieldPosition& position, std::string_view bytes);

}  // namespace iso8211

#endif
