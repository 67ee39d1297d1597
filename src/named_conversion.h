// One conversion of files named beforehand, as the command line names them,
// with its scene: the layer above the converter that finds a transfer's
// modules (transfer.h, archive.h), checks the outputs against the inputs,
// runs the converter and writes the scene (scene.h).
#ifndef KALVERON_NAMED_CONVERSION_H
#define KALVERON_NAMED_CONVERSION_H

#include <string>
#include <vector>

namespace named_conversion {

// Converts LDEF CEL0 OUT, or TRANSFER [OUT], and writes the scene `scene`
// unless it is "". Problems are reported; the outcome is diagnostics'.
void run(const std::vector<std::string>& names, const std::string& scene);

// The image a transfer gets when none is named: the archive's name up to
// its first dot for an archive, else the transfer's prefix ("7018.tga").
std::string default_image(const std::string& transfer, const std::string& prefix);

}  // namespace named_conversion

#endif
