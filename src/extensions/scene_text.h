// The text of a scene (scene_text.cpp): the head's template, whose {names}
// scene.cpp fills in, the two forms of a quad's placement, and the body
// every scene ends with.
#ifndef KALVERON_SCENE_TEXT_H
#define KALVERON_SCENE_TEXT_H

namespace scene_text {

extern const char kSceneHead[];
extern const char kPlacement[];            // a UTM quad's: zone, easting, northing
extern const char kGeographicPlacement[];  // a tile's: latitude and longitude
extern const char kSceneBody[];

}  // namespace scene_text

#endif
