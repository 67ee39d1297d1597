// A batch of transfers, one image each in one folder. Each conversion is a
// run of its own (diagnostics start clean for each); the batch keeps their
// outcomes.
#include "extensions/batch.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "converter/KALVERON.h"
#include "extensions/archive.h"
#include "extensions/conversion.h"
#include "extensions/inputs/srtm.h"
#include "extensions/inputs/usgs_dem.h"
#include "extensions/named_conversion.h"
#include "extensions/outputs.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/paths.h"

using paths::in_folder;

std::string batch::image_name(const std::string& transfer) {
  if (archive::is_archive_name(transfer) || srtm::is_tile_name(transfer) ||
      usgs_dem::is_dem(transfer))
    return archive::stem(transfer) + ".tga";
  if (files::kind_of(transfer) == files::Kind::regular)  // a catalog module
    return named_conversion::folder_name(paths::folder_of(transfer)) + ".tga";
  return named_conversion::folder_name(transfer) + ".tga";
}

std::string batch::scene_name(const std::string& image) {
  const std::string stem = image.substr(0, image.size() - 4);
  const std::size_t name_at = stem.size() - paths::name_of(stem).size();
  std::string scene = stem;
  for (std::size_t k = name_at; k < scene.size(); ++k)
    if (static_cast<unsigned char>(scene[k]) < 0x20 || static_cast<unsigned char>(scene[k]) > 0x7E)
      scene[k] = '_';
  return scene + ".pov";
}

namespace {

// The files each transfer converted so far wrote its outputs to, links
// followed, and the transfer that wrote each.
using WrittenTo = std::map<std::string, std::string>;

// The files a transfer's outputs would be written to, links followed; none
// (reported) when one of them is a file another transfer of the batch wrote
// to, whose image would be lost.
std::vector<std::string> files_of(const std::vector<outputs::Output>& outputs,
                                  const WrittenTo& written_to, const std::string& transfer,
                                  bool& linked) {
  std::vector<std::string> files;
  for (const outputs::Output& output : outputs) {
    const std::string file = files::written_to(output.path);
    if (file.empty())
      continue;
    const auto other = written_to.find(paths::compared(file));
    if (other != written_to.end()) {
      if (files::link_end(output.path) == output.path)  // the other's output led here
        diagnostics::error("%s: %s is where an output of %s was written, through a link; it is "
                           "not converted",
                           transfer.c_str(), output.path.c_str(), other->second.c_str());
      else
        diagnostics::error("%s: %s leads through a link to %s, where an output of %s was "
                           "written; it is not converted",
                           transfer.c_str(), output.path.c_str(), file.c_str(),
                           other->second.c_str());
      linked = true;
      return {};
    }
    files.push_back(paths::compared(file));
  }
  return files;
}

// One transfer of the batch converted; its failures reported.
void convert(const std::string& transfer, const std::string& image, const std::string& scene,
             bool worlds, const elevation_range::Range& range, const std::string& heading) {
  try {
    conversion::Request asked;
    asked.transfers = {transfer};
    asked.image = image;
    asked.scene = scene;
    asked.world = worlds;
    asked.range = range;
    asked.form = outputs::Form::batch;
    asked.heading = heading;
    conversion::run(asked);
  } catch (const std::bad_alloc&) {
    // Its outputs not yet whole have been removed; the next may fit.
    named_conversion::let_go(transfer);
    diagnostics::error("%s: not enough memory for its conversion; nothing was written for it",
                       transfer.c_str());
  }
}

}  // namespace

int batch::run(const std::string& folder, const std::vector<std::string>& transfers, bool scenes,
               bool worlds, const elevation_range::Range& range) {
  if (!files::make_folders(folder)) {
    diagnostics::error("%s: the folder cannot be made (%s)", folder.c_str(), std::strerror(errno));
    return 1;
  }
  std::set<std::string> taken;
  WrittenTo written_to;
  long written = 0, failed = 0;
  const kalveron::KeptGrids kept;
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
      const std::string scene = scenes ? scene_name(image) : std::string();
      if (scenes &&
          paths::name_of(scene) != paths::name_of(image.substr(0, image.size() - 4)) + ".pov")
        diagnostics::note("%s: its scene is %s, in the letters POV-Ray reads", transfer.c_str(),
                          scene.c_str());
      bool linked = false;
      const std::vector<std::string> files =
          files_of(outputs::of_run(image, scene, worlds), written_to, transfer, linked);
      if (!linked)
        convert(transfer, image, scene, worlds, range, heading);
      if (!linked && !diagnostics::run_stopped())
        for (const std::string& file : files)
          written_to.emplace(file, transfer);
    }
    written += !diagnostics::run_stopped();  // a warning leaves the image written
    failed += diagnostics::exit_status() != 0;
  }
  console::writef("%ld image%s written, %ld transfer%s failed\n", written, written == 1 ? "" : "s",
                  failed, failed == 1 ? "" : "s");
  return failed > 0 ? 1 : 0;
}
