// ISO 8211 records read in general: the data descriptive record of any
// module, and the data records of small ones.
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
#include "converter/iso8211.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr char kFieldTerminator = 0x1E;
constexpr char kUnitTerminator = 0x1F;
constexpr std::size_t kLeaderBytes = 24;

// The decimal number in `digits`, or -1 unless every character is a digit.
// Nine digits at most: more than any length or width in a module needs.
long whole_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 9)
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

// A data descriptive field's content is its controls and name, then after
// unit terminators its subfield labels and its format controls, up to the
// field terminator.
std::string_view without_terminator(std::string_view content) {
  if (!content.empty() && content.back() == kFieldTerminator)
    content.remove_suffix(1);
  return content;
}

std::string formats_of(std::string_view content) {
  content = without_terminator(content);
  const std::size_t last_unit = content.rfind(kUnitTerminator);
  return std::string(last_unit == std::string_view::npos ? std::string_view()
                                                         : content.substr(last_unit + 1));
}

std::string labels_of(std::string_view content) {
  content = without_terminator(content);
  const std::size_t first_unit = content.find(kUnitTerminator);
  const std::size_t last_unit = content.rfind(kUnitTerminator);
  if (first_unit == std::string_view::npos || first_unit == last_unit)
    return std::string();
  return std::string(content.substr(first_unit + 1, last_unit - first_unit - 1));
}

// The leader and directory of a whole record, or why they cannot be read.
bool read_layout(std::string_view record, iso8211::RecordLayout& layout) {
  return iso8211::read_leader(record, layout) == iso8211::LayoutFault::none &&
         layout.length <= record.size() &&
         iso8211::read_directory(record.substr(0, layout.length), layout) ==
             iso8211::LayoutFault::none;
}

}  // namespace

const iso8211::FieldDescription* iso8211::DescriptiveRecord::field(std::string_view tag) const {
  for (const FieldDescription& description : fields)
    if (description.tag == tag)
      return &description;
  return nullptr;
}

const iso8211::DirectoryEntry* iso8211::RecordLayout::entry(std::string_view tag) const {
  for (const DirectoryEntry& candidate : entries)
    if (candidate.tag == tag)
      return &candidate;
  return nullptr;
}

iso8211::LayoutFault iso8211::read_leader(std::string_view leader, RecordLayout& layout) {
  if (leader.size() < kLeaderBytes)
    return LayoutFault::wrong_length;
  const long length = whole_number(leader.substr(0, 5));
  const long base = whole_number(leader.substr(12, 5));
  if (length < 0 || base < 0)
    return LayoutFault::no_digits;
  layout.length = static_cast<std::size_t>(length);
  layout.base = static_cast<std::size_t>(base);
  layout.length_width = entry_width(leader[20]);
  layout.position_width = entry_width(leader[21]);
  layout.tag_width = entry_width(leader[23]);
  if (!layout.length_width || !layout.position_width || !layout.tag_width)
    return LayoutFault::bad_entry_map;
  if (layout.base < kLeaderBytes + 1 || layout.length < layout.base)
    return LayoutFault::wrong_length;
  return LayoutFault::none;
}

iso8211::LayoutFault iso8211::read_directory(std::string_view record, RecordLayout& layout) {
  // The directory ends right before the field area, and the record with the
  // terminator of its last field: a leader that gives another length does
  // not describe the record.
  const std::size_t entry = layout.tag_width + layout.length_width + layout.position_width;
  if (record.size() != layout.length || record[layout.base - 1] != kFieldTerminator ||
      record.back() != kFieldTerminator || (layout.base - 1 - kLeaderBytes) % entry != 0)
    return LayoutFault::wrong_length;
  layout.entries.clear();
  for (std::size_t at = kLeaderBytes; at < layout.base - 1; at += entry) {
    const long length = whole_number(record.substr(at + layout.tag_width, layout.length_width));
    const long position = whole_number(
        record.substr(at + layout.tag_width + layout.length_width, layout.position_width));
    if (length < 0 || position < 0)
      return LayoutFault::bad_directory;
    if (layout.base + static_cast<std::size_t>(position) + static_cast<std::size_t>(length) >
        layout.length)
      return LayoutFault::wrong_length;
    layout.entries.push_back({std::string(record.substr(at, layout.tag_width)),
                              static_cast<std::size_t>(position),
                              static_cast<std::size_t>(length)});
  }
  return LayoutFault::none;
}

bool iso8211::begins_as_module(std::string_view start) {
  if (start.size() < 5)
    return true;
  for (char c : start.substr(0, 5))
    if (!(c >= '0' && c <= '9') && c != ' ')
      return false;
  return true;
}

bool iso8211::read_descriptive_record(std::string_view bytes, DescriptiveRecord& record) {
  record.fields.clear();
  RecordLayout layout;
  if (bytes.size() < kLeaderBytes || bytes[6] != 'L' || bytes[22] != '0' ||
      !read_layout(bytes, layout))
    return false;
  for (const DirectoryEntry& entry : layout.entries) {
    const std::string_view content = bytes.substr(layout.base + entry.position, entry.length);
    record.fields.push_back({entry.tag, labels_of(content), formats_of(content)});
  }
  return true;
}

const std::string* iso8211::DataRecord::field(std::string_view tag) const {
  for (const auto& [field_tag, bytes] : fields)
    if (field_tag == tag)
      return &bytes;
  return nullptr;
}

bool iso8211::first_record_field(std::string_view bytes, std::string_view tag,
                                 DescriptiveRecord& description, std::string_view& field) {
  if (!read_descriptive_record(bytes, description))
    return false;
  const std::string_view rest =
      bytes.substr(static_cast<std::size_t>(whole_number(bytes.substr(0, 5))));
  RecordLayout layout;
  if (rest.size() < kLeaderBytes || (rest[6] != 'D' && rest[6] != 'R') ||
      !read_layout(rest, layout))
    return false;
  const DirectoryEntry* entry = layout.entry(tag);
  if (!entry)
    return false;
  field = without_terminator(rest.substr(layout.base + entry->position, entry->length));
  return true;
}

bool iso8211::read_module(std::string_view bytes, Module& module) {
  module.records.clear();
  if (!read_descriptive_record(bytes, module.description))
    return false;
  std::size_t at = static_cast<std::size_t>(whole_number(bytes.substr(0, 5)));
  RecordLayout reused;  // the layout of an 'R' leader, for the records after it
  bool reusing = false;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    RecordLayout layout;
    std::size_t area;  // where this record's field area starts in `bytes`
    if (rest.size() >= kLeaderBytes && (rest[6] == 'D' || rest[6] == 'R')) {
      if (!read_layout(rest, layout))
        return false;
      reusing = rest[6] == 'R';
      if (reusing)
        reused = layout;
      area = at + layout.base;
      at += layout.length;
    } else if (reusing && reused.length > reused.base &&
               rest.size() >= reused.length - reused.base) {
      // A record under the reused leader is a field area as long as the
      // leader's; one of no bytes would never end the module.
      layout = reused;
      area = at;
      at += reused.length - reused.base;
    } else {
      return false;
    }
    DataRecord record;
    for (const DirectoryEntry& entry : layout.entries)
      record.fields.emplace_back(
          entry.tag, without_terminator(bytes.substr(area + entry.position, entry.length)));
    module.records.push_back(std::move(record));
  }
  return true;
}

namespace {

// Bounds on format controls, far beyond what a module's fields hold: more
// subfields, or groups nested deeper, are not a field's description.
constexpr std::size_t kMostSubfields = 4096;
constexpr int kDeepestGroup = 8;

// Expands format controls such as "(A(4),I(6),2A)" into one width a
// subfield: 4, 6, 0, 0, where 0 is a subfield ended by the unit terminator
// and B(n) is n bits wide. False when they cannot be read.
bool expand_formats(std::string_view formats, std::vector<std::size_t>& widths, int depth = 0) {
  if (formats.size() < 2 || formats.front() != '(' || formats.back() != ')' ||
      depth > kDeepestGroup)
    return false;
  formats = formats.substr(1, formats.size() - 2);
  std::size_t at = 0;
  while (at < formats.size()) {
    std::size_t repeat = 0;
    while (at < formats.size() && formats[at] >= '0' && formats[at] <= '9' &&
           repeat <= kMostSubfields)
      repeat = repeat * 10 + static_cast<std::size_t>(formats[at++] - '0');
    repeat = repeat ? repeat : 1;
    std::vector<std::size_t> unit;
    if (at < formats.size() && formats[at] == '(') {
      int open = 0;  // parentheses open at `end`
      std::size_t end = at;
      for (; end < formats.size(); ++end) {
        open += formats[end] == '(' ? 1 : formats[end] == ')' ? -1 : 0;
        if (open == 0)
          break;
      }
      if (end == formats.size() ||
          !expand_formats(formats.substr(at, end - at + 1), unit, depth + 1))
        return false;
      at = end + 1;
    } else {
      if (at == formats.size() || formats[at] < 'A' || formats[at] > 'Z')
        return false;
      const char type = formats[at++];
      std::size_t width = 0;
      if (at < formats.size() && formats[at] == '(') {
        const std::size_t close = formats.find(')', at);
        const long digits = close == std::string_view::npos
                                ? -1
                                : whole_number(formats.substr(at + 1, close - at - 1));
        if (digits <= 0)
          return false;
        width =
            type == 'B' ? static_cast<std::size_t>(digits) / 8 : static_cast<std::size_t>(digits);
        at = close + 1;
      }
      unit.push_back(width);
    }
    if (repeat > kMostSubfields || repeat * unit.size() > kMostSubfields - widths.size())
      return false;
    for (std::size_t k = 0; k < repeat; ++k)
      widths.insert(widths.end(), unit.begin(), unit.end());
    if (at < formats.size() && formats[at] == ',')
      ++at;
  }
  return true;
}

// The next subfield of a field's bytes, taken off their front: `width`
// bytes, or with 0 those up to the unit terminator (which goes with them).
std::string_view take_subfield(std::string_view& bytes, std::size_t width) {
  if (width > 0) {
    const std::string_view value = bytes.substr(0, width);
    bytes.remove_prefix(std::min(width, bytes.size()));
    return value;
  }
  const std::size_t unit = bytes.find(kUnitTerminator);
  const std::string_view value = bytes.substr(0, unit);
  bytes.remove_prefix(unit == std::string_view::npos ? bytes.size() : unit + 1);
  return value;
}

// Each label of a description, "MODN!RCID" giving MODN and RCID; none for
// no labels at all.
std::vector<std::string_view> each_label(std::string_view labels) {
  std::vector<std::string_view> each;
  for (std::size_t start = 0; !labels.empty();) {
    const std::size_t bang = labels.find('!', start);
    each.push_back(labels.substr(start, bang == std::string_view::npos ? bang : bang - start));
    if (bang == std::string_view::npos)
      break;
    start = bang + 1;
  }
  return each;
}

}  // namespace

std::vector<std::pair<std::string, std::string>>
iso8211::subfields(const FieldDescription& description, std::string_view bytes) {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::size_t> widths;
  if (!expand_formats(description.formats, widths))
    return values;
  const std::vector<std::string_view> labels = each_label(description.labels);
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const std::string_view value = take_subfield(bytes, k < widths.size() ? widths[k] : 0);
    values.emplace_back(std::string(labels[k]), std::string(value));
  }
  return values;
}

// A subfield of no bytes is one only where the subfield before it ended in
// the unit terminator: "A\x1FB\x1F" holds three subfields, the last empty,
// "A\x1FB" only two.
bool iso8211::holds_its_subfields(const FieldDescription& description, std::string_view bytes) {
  std::vector<std::size_t> widths;
  if (!expand_formats(description.formats, widths))
    return false;
  const std::size_t labels = each_label(description.labels).size();
  bool unit_before = true;  // the first subfield starts the field
  for (std::size_t k = 0; k < labels; ++k) {
    const std::size_t width = k < widths.size() ? widths[k] : 0;
    if (width > 0 ? bytes.size() < width : bytes.empty() && !unit_before)
      return false;
    const std::size_t left = bytes.size();
    const std::string_view value = take_subfield(bytes, width);
    unit_before = width == 0 && left > value.size();
  }
  return bytes.empty();
}

// Labels beyond the format controls are subfields ended by the terminator.
iso8211::SubfieldPosition iso8211::position_of(const FieldDescription& description,
                                               std::string_view label) {
  SubfieldPosition position;
  std::vector<std::size_t> widths;
  if (!expand_formats(description.formats, widths))
    return position;
  const std::vector<std::string_view> labels = each_label(description.labels);
  for (std::size_t k = labels.size(); k-- > 0;) {
    if (labels[k] != label)
      continue;
    widths.resize(std::max(widths.size(), k + 1), 0);
    position.widths.assign(widths.begin(), widths.begin() + static_cast<long>(k) + 1);
    position.found = true;
    break;
  }
  return position;
}

std::string_view iso8211::subfield_at(const SubfieldPosition& position, std::string_view bytes) {
  std::string_view value;
  for (std::size_t width : position.widths)
    value = take_subfield(bytes, width);
  return value;
}
