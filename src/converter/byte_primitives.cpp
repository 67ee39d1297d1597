// The ISO 8211 byte primitives the two module readers walk their files with,
// and which module a file is.
//
// An ISO 8211 record is a 24-byte leader, a directory of field entries (tag,
// field length, field position, as decimal digits) ending in a field
// terminator 0x1E, and a field area whose fields each end in 0x1E; subfields
// of variable width end in the unit terminator 0x1F. The primitives read a
// byte, skip bytes, and read the numbers of fixed-width and variable-width
// fields where the readers know an SDTS DEM keeps them.
//
// Every primitive stops at the end of the file. A read past the last byte
// gives nothing (ReadOneByte gives 0) and leaves infile1.at_end() set, which
// is how the stages learn that a module was cut short.
#include <cstdint>
#include <string_view>

#include "converter/KALVERON.h"
#include "converter/decimal_field.h"
#include "converter/iso8211.h"
#include "platform/diagnostics.h"

using decimal_field::read_fixed_field;

// ---------------------------------------------------------------------------
// Byte primitives
// ---------------------------------------------------------------------------

kalveron::BYTE kalveron::ReadOneByte(files::InputFile& someFile) {
  int c = someFile.get();
  return c < 0 ? 0 : static_cast<BYTE>(c);
}

// The bytes read ahead are skipped a block at a time, none of them copied.
void kalveron::strip(files::InputFile& someFile, std::int16_t count) {
  if (count > 0)
    someFile.take(static_cast<std::size_t>(count), [](std::string_view) {});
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
  return decimal_field::read_variable_field(someFile).value();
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
