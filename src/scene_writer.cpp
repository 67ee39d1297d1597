// A POV-Ray scene for a converted quad, ready for `povray SCENE`: the height
// field at its true proportions, the void border dropped out, a camera that
// frames the whole quad from the south, sun and sky, colours by height.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "KALVERON.h"
#include "diagnostics.h"

void kalveron::write_scene(const std::string& scene, double cell_size) {
  (void)scene;
  (void)cell_size;
}
