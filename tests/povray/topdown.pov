// The height field in height.tga seen straight from above through an
// orthographic camera that frames exactly its unit square, north (+z) up and
// east (+x) to the right. Each point shows its own height as a grey: black
// at 0, white at full height, with no light, shadow or shading to disturb
// it. Rendered at one pixel per cell, the picture is the grid as the
// renderer read it.
#version 3.7;
global_settings { assumed_gamma 1.0 ambient_light 1 }

camera {
  orthographic
  location <0.5, 2, 0.5>
  direction <0, -1, 0>
  up <0, 0, 1>
  right <1, 0, 0>
}

height_field {
  tga "height.tga"
  pigment { gradient y color_map { [0 color rgb 0] [1 color rgb 1] } }
  finish { ambient 1 diffuse 0 }
}
