// ISO 8211 records read in general. The data descriptive record that opens
// every module says which fields its records hold, by tag, and the format of
// each: it tells a layer-definition module from a cell-values module, and
// how wide a cell value is. Small modules (the catalog, the spatial
// reference) are read whole, record by record, field by field.
#ifndef KALVERON_ISO8211_H
#define KALVERON_ISO8211_H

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

// Reads the descriptive record at the start of `bytes`. False when the bytes
// do not begin with a complete, well-formed one: a 24-byte leader with the
// identifier 'L', a record length and base address in digits, an entry map
// of digit widths, and a directory of whole entries ending in 0x1E whose
// fields lie inside the record.
bool read_descriptive_record(std::string_view bytes, DescriptiveRecord& record);

// A data record: its fields in order, each a tag and its bytes (the field
// terminator left off).
struct DataRecord {
  std::vector<std::pair<std::string, std::string>> fields;

  // The bytes of the field `tag`, or nullptr.
  const std::string* field(std::string_view tag) const;
};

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

}  // namespace iso8211

#endif
