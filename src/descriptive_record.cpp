// The data descriptive record of an ISO 8211 module.
//
// The record is a 24-byte leader, a directory and a field area. Leader bytes
// 0-4 hold the record length, byte 6 the leader identifier ('L' for this
// record), bytes 12-16 the base address of the field area, and bytes 20-23
// the entry map: the widths of a directory entry's field length, its field
// position, a reserved '0', and its tag. Each directory entry is the tag, the
// length and the position of one field; the directory ends in the field
// terminator 0x1E. A field describing data is its controls, its name, then
// after unit terminators (0x1F) the subfield labels and the format controls,
// and it ends in 0x1E.
#include "descriptive_record.h"

#include <cstddef>

namespace {

constexpr char kFieldTerminator = 0x1E;
constexpr char kUnitTerminator = 0x1F;
constexpr std::size_t kLeaderBytes = 24;

// The decimal number in `digits`, or -1 unless every character is a digit.
long whole_number(std::string_view digits) {
  if (digits.empty())
    return -1;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A width of the entry map: one digit from 1 to 9, or 0 when it is not.
std::size_t entry_width(char c) {
  return c >= '1' && c <= '9' ? static_cast<std::size_t>(c - '0') : 0;
}

// The format controls of a field's content: what follows its last unit
// terminator, up to the field terminator.
std::string formats_of(std::string_view content) {
  if (!content.empty() && content.back() == kFieldTerminator)
    content.remove_suffix(1);
  const std::size_t last_unit = content.rfind(kUnitTerminator);
  return std::string(last_unit == std::string_view::npos ? std::string_view()
                                                         : content.substr(last_unit + 1));
}

}  // namespace

const iso8211::FieldDescription* iso8211::DescriptiveRecord::field(std::string_view tag) const {
  for (const FieldDescription& description : fields)
    if (description.tag == tag)
      return &description;
  return nullptr;
}

bool iso8211::read_descriptive_record(std::string_view bytes, DescriptiveRecord& record) {
  record.fields.clear();
  if (bytes.size() < kLeaderBytes || bytes[6] != 'L')
    return false;
  const long length = whole_number(bytes.substr(0, 5));
  const long base = whole_number(bytes.substr(12, 5));
  const std::size_t length_width = entry_width(bytes[20]);
  const std::size_t position_width = entry_width(bytes[21]);
  const std::size_t tag_width = entry_width(bytes[23]);
  if (length < 0 || base <= static_cast<long>(kLeaderBytes) || base > length ||
      static_cast<std::size_t>(length) > bytes.size() || !length_width || !position_width ||
      !tag_width || bytes[22] != '0')
    return false;

  const std::string_view whole = bytes.substr(0, static_cast<std::size_t>(length));
  const std::size_t area = static_cast<std::size_t>(base);
  const std::size_t entry = tag_width + length_width + position_width;
  const std::size_t directory = area - 1 - kLeaderBytes;
  if (whole[area - 1] != kFieldTerminator || directory % entry != 0)
    return false;

  for (std::size_t at = kLeaderBytes; at < area - 1; at += entry) {
    const long field_length = whole_number(whole.substr(at + tag_width, length_width));
    const long position = whole_number(whole.substr(at + tag_width + length_width, position_width));
    if (field_length < 0 || position < 0 ||
        area + static_cast<std::size_t>(position) + static_cast<std::size_t>(field_length) >
            whole.size())
      return false;
    const std::string_view content = whole.substr(area + static_cast<std::size_t>(position),
                                                  static_cast<std::size_t>(field_length));
    record.fields.push_back({std::string(whole.substr(at, tag_width)), formats_of(content)});
  }
  return true;
}
