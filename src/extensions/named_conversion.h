// A transfer as the command line names it: its modules found in a folder, a
// catalog or an archive (transfer.h, archive.h), the image it gets when none
// is named, and what its scene takes from it and from a conversion of it
// (scene.h). The conversion itself is conversion.h's.
#ifndef KALVERON_NAMED_CONVERSION_H
#define KALVERON_NAMED_CONVERSION_H

#include <string>
#include <vector>

#include "converter/KALVERON.h"
#include "extensions/scene.h"
#include "extensions/transfer.h"

namespace named_conversion {

// Whether a name is a pattern no file matched: the shell (or, on Windows,
// the program) left a '*' or '?' in its last part, and nothing has that name.
bool is_unmatched_pattern(const std::string& name);

// The image a transfer gets when none is named: the archive's name up to
// its first dot for an archive ("1107834.tga") or an SRTM tile
// ("N39W106.tga"), the folder's own name for a
// folder ("lakeview.tga"), else (a catalog or a module named) the
// transfer's prefix ("7018.tga").
std::string default_image(const std::string& transfer, const std::string& prefix);

// The own name of a folder, also where its path ends in separators or is
// "." or "..", or a root's.
std::string folder_name(const std::string& folder);

// The modules of a transfer as the command line names it: a folder, a
// catalog, or an archive, whose members are then held in memory until
// let_go. Reported when they cannot be found.
bool find_transfer(const std::string& transfer, transfer::Modules& modules);
void let_go(const std::string& transfer);

// What the scene of a transfer takes from it (transfer.h), problems reported;
// where it lies, and its cell size, from `place` when that has been read
// already.
scene::Setting scene_setting(const transfer::Modules& modules,
                             const transfer::Place* place = nullptr);

// What a scene draws of what a conversion made, its image named `image`.
scene::Drawn drawn(const kalveron& conversion, const std::string& image);

}  // namespace named_conversion

#endif
