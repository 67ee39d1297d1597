// Where the whole of a conversion's quads lies and what its scene takes
// from them (mosaic_setting.cpp): for a world file the placement of its
// top-left cell, for a scene the cell sizes, the unit and the place.
#ifndef KALVERON_MOSAIC_SETTING_H
#define KALVERON_MOSAIC_SETTING_H

#include <vector>

#include "extensions/mosaic_quad.h"
#include "extensions/scene.h"
#include "extensions/transfer.h"

namespace mosaic_setting {

using mosaic_quad::Quad;

// Where the whole lies for its world file: where its first quad's top-left
// cell lies, less that quad's offset in the whole.
transfer::Place place_of_whole(const std::vector<Quad>& quads);

// What the scene of the whole (`rows` x `cols`) takes from its quads, its
// placement `place` (place_of_whole); problems reported.
scene::Setting scene_setting(const std::vector<Quad>& quads, long rows, long cols,
                             const transfer::Place& place);

}  // namespace mosaic_setting

#endif
