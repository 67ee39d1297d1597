// One conversion of files named beforehand, as the command line names them,
// with its scene: the layer above the converter that finds a transfer's
// modules (transfer.h, archive.h), checks the outputs (outputs.h), runs the
// converter, writes the scene (scene.h) and gives the outputs their names.
#ifndef KALVERON_NAMED_CONVERSION_H
#define KALVERON_NAMED_CONVERSION_H

#include <string>
#include <vector>

#include "KALVERON.h"
#include "scene.h"
#include "transfer.h"

namespace named_conversion {

// Converts LDEF CEL0 OUT, or TRANSFER [OUT], and writes the scene `scene`
// unless it is "". Problems are reported; the outcome is diagnostics'.
void run(const std::vector<std::string>& names, const std::string& scene);

// The image a transfer gets when none is named: the archive's name up to
// its first dot for an archive, else the transfer's prefix ("7018.tga").
std::string default_image(const std::string& transfer, const std::string& prefix);

// The modules of a transfer as the command line names it: a folder, a
// catalog, or an archive, whose members are then held in memory until
// let_go. Reported when they cannot be found.
bool find_transfer(const std::string& transfer, transfer::Modules& modules);
void let_go(const std::string& transfer);

// What the scene of a transfer takes from it (transfer.h), problems reported.
scene::Setting scene_setting(const transfer::Modules& modules);

}  // namespace named_conversion

#endif
