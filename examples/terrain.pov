// A quad's TGA as a landscape, seen from the south-west at late afternoon:
// a scene to edit by hand for an image the dialogue wrote. (Given --scene,
// the converter writes a scene of its own for the quad, which also keeps
// the quad's lowest cells and ends it cleanly at its border.)
//
// Convert the sample first (see the README), then render from the folder
// that holds 7018.tga (-D keeps POV-Ray from opening its preview window):
//
//   povray +Iexamples/terrain.pov +O7018.png +W960 +H540 +A -D
//
// For another quad, change the numbers below to its own: the file name,
// the row and column counts and the elevation range the converter reports,
// the metres from one cell to the next (30 for a 30 m quad, 10 for a 10 m
// one), and the exaggeration to taste.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare Image = "7018.tga";     // the TGA the dialogue wrote
#declare Rows = 360;             // "nrows is:"
#declare Cols = 280;             // "ncols is:"
#declare ElevationRange = 757;   // "elevrange is:", metres
#declare Posting = 30;           // metres from one cell to the next: 30 or 10
#declare Exaggeration = 2.5;     // relief steeper than life, as the eye expects; 1: true

// The height field fills the unit square: columns run west to east along
// x, rows south to north along z, one vertex a cell, and the highest
// elevation stands at 60000/65535 of the unit height. Scaled by these, a
// unit is a metre.
#declare Width = (Cols - 1) * Posting;
#declare Depth = (Rows - 1) * Posting;
#declare Top = 60000 / 65535;
#declare Height = ElevationRange / Top * Exaggeration;

height_field {
  tga Image
  smooth
  // Void cells are black, height 0: below the water level they are not
  // drawn. The lowest valid elevation is height 0 too, so its cells drop
  // out with them (a lake at the quad's lowest elevation shows as a hole),
  // and the triangles from the border's valid cells down to the void still
  // hang from the edge.
  water_level 0.5 / 65535
  texture {
    pigment {
      gradient y
      color_map {
        [0.00       color rgb <0.20, 0.34, 0.12>]  // valley floor
        [0.35 * Top color rgb <0.36, 0.46, 0.18>]  // meadows
        [0.65 * Top color rgb <0.50, 0.40, 0.26>]  // bare slopes
        [0.88 * Top color rgb <0.62, 0.58, 0.54>]  // rock
        [1.00 * Top color rgb <0.95, 0.95, 0.97>]  // snow on the summit
        [1.00       color rgb <0.95, 0.95, 0.97>]
      }
    }
    finish { ambient 0.12 diffuse 0.85 }
  }
  scale <Width, Height, Depth>
}

camera {
  location <-0.2 * Width, 1.6 * Height + 0.12 * Depth, -0.35 * Depth>
  look_at <0.6 * Width, 0.35 * Height, 0.6 * Depth>
  right x * image_width / image_height
  angle 48
}

light_source { <-2 * Width, 1.2 * Depth, -0.5 * Depth> color rgb <1.0, 0.95, 0.85> }

sky_sphere {
  pigment {
    gradient y
    color_map {
      [0.0 color rgb <0.80, 0.86, 0.95>]
      [0.4 color rgb <0.35, 0.55, 0.85>]
      [1.0 color rgb <0.20, 0.35, 0.70>]
    }
  }
}
