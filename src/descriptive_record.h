// The data descriptive record that opens every ISO 8211 module: which fields
// the module's records hold, by tag, and the format of each. It tells a
// layer-definition module from a cell-values module, and how wide a cell
// value is.
#ifndef KALVERON_DESCRIPTIVE_RECORD_H
#define KALVERON_DESCRIPTIVE_RECORD_H

#include <string>
#include <string_view>
#include <vector>

namespace iso8211 {

// One field the module's data records can hold.
struct FieldDescription {
  std::string tag;      // "LDEF", "CELL", "CVLS", ...
  std::string formats;  // the format controls, as "(B(16))"
};

struct DescriptiveRecord {
  std::vector<FieldDescription> fields;

  // The description of the field `tag`, or nullptr.
  const FieldDescription* field(std::string_view tag) const;
};

// Reads the descriptive record at the start of `bytes`. False when the bytes
// do not begin with a complete, well-formed one: a 24-byte leader with the
// identifier 'L', a record length and base address in digits, an entry map
// of digit widths, and a directory of whole entries ending in 0x1E whose
// fields lie inside the record.
bool read_descriptive_record(std::string_view bytes, DescriptiveRecord& record);

}  // namespace iso8211

#endif
