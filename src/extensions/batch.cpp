// A batch of transfers, one image each in one folder. Each conversion is a
// run of its own (diagnostics start clean for each); the batch keeps their
// outcomes.
#include "batch.h"

#include <cerrno>
#include <cstring>
#include <set>

#include "archive.h"
#include "console.h"
#include "diagnostics.h"
#include "files.h"
#include "named_conversion.h"
#include "paths.h"

namespace {

// The last name of a path, a folder's even when the path ends in separators.
std::string name_of(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && paths::is_separator(trimmed.back()))
    trimmed.pop_back();
  return paths::name_of(trimmed);
}

using paths::folder_of;
using paths::in_folder;

}  // namespace

std::string batch::image_name(const std::string& transfer) {
  if (archive::is_archive_name(transfer))
    return archive::stem(transfer) + ".tga";
  std::string folder = transfer;
  if (files::kind_of(transfer) == files::Kind::regular)  // a catalog module
    folder = folder_of(transfer);
  std::string name = name_of(folder);
  if (name.empty() || name == "." || name == ".." || name == "/")
    name = name_of(files::absolute_folder(in_folder(folder, "x")));
  return name + ".tga";
}

int batch::run(const std::string& folder, const std::vector<std::string>& transfers, bool scenes,
               const mosaic::Range& range) {
  if (!files::make_folders(folder)) {
    diagnostics::error("%s: the folder cannot be made (%s)", folder.c_str(), std::strerror(errno));
    return 1;
  }
  std::set<std::string> taken;
  long written = 0, failed = 0;
  for (const std::string& transfer : transfers) {
    diagnostics::begin_run();
    const std::string image = in_folder(folder, image_name(transfer));
    console::writef("%s: %s\n", transfer.c_str(), image.c_str());
    if (!taken.insert(paths::compared(image)).second) {
      diagnostics::error("%s: its image %s is another transfer's of this command; it is not "
                         "converted",
                         transfer.c_str(), image.c_str());
    } else {
      const std::string scene = scenes ? image.substr(0, image.size() - 4) + ".pov" : std::string();
      if (range.given)
        mosaic::run(image, scene, {transfer}, range, outputs::Form::batch);
      else
        named_conversion::run({transfer, image}, scene);
    }
    written += !diagnostics::run_stopped();  // a warning leaves the image written
    failed += diagnostics::exit_status() != 0;
  }
  console::writef("%ld image%s written, %ld transfer%s failed\n", written, written == 1 ? "" : "s",
                  failed, failed == 1 ? "" : "s");
  return failed > 0 ? 1 : 0;
}
