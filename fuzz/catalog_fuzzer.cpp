// Feeds arbitrary bytes to the general ISO 8211 reader as a small module (a
// catalog or a spatial reference module of a transfer) and takes every
// field of every record apart into its subfields, as the transfer lookup
// does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/iso8211.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  iso8211::Module module;
  if (!iso8211::read_module(bytes, module))
    return 0;
  for (const iso8211::DataRecord& record : module.records)
    for (const auto& [tag, field] : record.fields)
      if (const iso8211::FieldDescription* description = module.description.field(tag))
        iso8211::subfields(*description, field);
  return 0;
}
