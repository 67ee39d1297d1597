// A batch of transfers, one image each in one folder. Each conversion is a
// run of its own (diagnostics start clean for each); the batch keeps their
// outcomes.
#include "batch.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <set>

#include "archive.h"
#include "console.h"
#include "diagnostics.h"
#include "files.h"
#include "named_conversion.h"
#include "paths.h"
#include "srtm.h"
#include "usgs_dem.h"

using paths::in_folder;

std::string batch::image_name(const std::string& transfer) {
  if (archive::is_archive_name(transfer) || srtm::is_tile_name(transfer) ||
      usgs_dem::is_dem_name(transfer))
    return archive::stem(transfer) + ".tga";
  if (files::kind_of(transfer) == files::Kind::regular)  // a catalog module
    return named_conversion::folder_name(paths::folder_of(transfer)) + ".tga";
  return named_conversion::folder_name(transfer) + ".tga";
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
    // Named with its image once it is found and the image may be written.
    const std::string heading = transfer + ": " + image;
    if (named_conversion::is_unmatched_pattern(transfer)) {
      diagnostics::error("%s: no file matches the pattern", transfer.c_str());
    } else if (!taken.insert(paths::compared(image)).second) {
      diagnostics::error("%s: its image %s is another transfer's of this command; it is not "
                         "converted",
                         transfer.c_str(), image.c_str());
    } else {
      const std::string scene = scenes ? image.substr(0, image.size() - 4) + ".pov" : std::string();
      try {
        if (range.given)
          mosaic::run(image, scene, {transfer}, range, outputs::Form::batch, heading);
        else
          named_conversion::run({transfer, image}, scene, heading, outputs::Form::batch);
      } catch (const std::bad_alloc&) {
        // Its outputs not yet whole have been removed; the next may fit.
        named_conversion::let_go(transfer);
        diagnostics::error("%s: not enough memory for its conversion; nothing was written for it",
                           transfer.c_str());
      }
    }
    written += !diagnostics::run_stopped();  // a warning leaves the image written
    failed += diagnostics::exit_status() != 0;
  }
  console::writef("%ld image%s written, %ld transfer%s failed\n", written, written == 1 ? "" : "s",
                  failed, failed == 1 ? "" : "s");
  return failed > 0 ? 1 : 0;
}
