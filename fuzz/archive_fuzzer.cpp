// Feeds arbitrary bytes to the archive reader as a transfer shipped as a
// gzipped tar archive, or a plain one, and looks the transfer's modules up
// in it as the command line does. No archive may make the reader look
// outside it, loop, or take memory out of proportion to its size (the
// fuzzer's memory limit holds it to that).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extensions/archive.h"
#include "extensions/transfer.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string tar, why;
  if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
    if (!archive::gunzip(bytes, size * 1100, tar, why))
      return 0;
    bytes = tar;
  }
  // Held as the program holds them: parts of the archive's bytes.
  const auto held = std::make_shared<const std::string>(bytes);
  std::vector<std::pair<std::string, std::string_view>> members;
  if (!archive::regular_members(*held, members, why))
    return 0;
  files::hold_folder("fuzz.tgz", held, members);
  transfer::Modules modules;
  if (transfer::find_modules("fuzz.tgz", modules, why)) {
    double x, y;
    transfer::cell_size(modules.iref, x, y, why);
    transfer::elevation_unit(modules.ddsh);
  }
  files::let_go_folder("fuzz.tgz");
  return 0;
}
