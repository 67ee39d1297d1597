// The text of the scenes this program writes: the head, whose {names} are
// filled in with the quad's numbers, the placement of a quad that has one,
// and the body, the same for every quad, that builds the model, frames it
// and lights it.
#include "extensions/scene_text.h"

namespace scene_text {

// The scene's opening comment and numbers; each {name} stands for a value.
const char kSceneHead[] = R"(// The quad of {tga} as a landscape, seen from the south:
//
//   povray +I{scene} +O{picture} +W960 +H540 +A -D
//
// It is drawn from {surface} (the heights of the TGA, each void cell
// filled from the nearest valid one) and {mask} (the valid cells),
// kept beside this scene.
//
// Settings, on POV-Ray's command line as Declare=NAME=VALUE:
//   Exaggeration=1    true proportions ({exaggeration} unless declared, chosen so
//                     that the relief shows)
//   TopDown=1         straight from above, a grey map of the heights, undistorted
//                     at any size (+W{cols} +H{rows}: one pixel a cell)
//   SunAzimuth=270    where the sun stands, degrees clockwise from north (300)
//   SunElevation=40   its height, degrees above the horizon (30)
//   SnowLine=2500     metres above sea level above which snow lies (3000)
// The same declared in a scene of your own, and there also:
//   #declare TerrainOnly = 1;  // then #include "{scene}": Terrain, TerrainModel
//                              // and their numbers only, no camera, light or sky
//   #declare TerrainTexture = texture { ... }  // in metres, y = 0 the lowest
//   #declare TerrainSides = texture { ... }    // of the model's sides and base
//   #declare TerrainFolder = "quads/";  // where the two images are, when not
//                                       // where the scene was written
//
// Terrain is the surface of the valid cells, TerrainModel the quad as a
// solid, its outline cut straight down to a base TerrainBase below its
// lowest cell. Both are in metres: x east, z north, y up, the south-west
// cell at the origin, y = 0 at the lowest elevation.
#version 3.7;
#ifndef (TerrainOnly)
global_settings { assumed_gamma 1.0 }
#end

#declare TerrainRows = {rows};  // "nrows is:", south to north
#declare TerrainCols = {cols};  // "ncols is:", west to east
#declare TerrainCellX = {cell_x};  // metres from one column to the next ({cell_from})
#declare TerrainCellY = {cell_y};  // metres from one row to the next
#declare TerrainLowest = {lowest};  // metres, "min_elevation is:"{lowest_in_feet}
#declare TerrainHighest = {highest};  // metres, "max_elevation is:"{highest_in_feet}
#declare TerrainSurface = {surface_literal};
#declare TerrainMask = {mask_literal};
#declare TerrainWrittenIn = {folder_literal};
#declare TerrainWhole = {whole};  // 1: no cell of the grid is void
#declare TerrainFlat = {flat};  // 1: every valid cell at one height
#declare TerrainExaggeration = {exaggeration};  // the relief, exaggerated to show{water}
{placement}
// Points that frame the quad, in metres, y a share of the relief: the
// corners of its outline, each at its cell's height, its highest ground,
// and then more of its edge.
#declare TerrainFrame = array[{frame_count}] {
{frame}
};
#declare TerrainFrameHulled = {hulled};  // the corners and the highest ground
)";

// Where the quad lies, when it can be placed.
const char kPlacement[] = R"(
// Where it lies: the south-west cell, at x = 0 and z = 0, in UTM metres.
#declare TerrainZone = "{zone}";  // UTM zone, datum {datum}
#declare TerrainEasting = {easting};
#declare TerrainNorthing = {northing};
)";

// Where a grid of latitude and longitude lies.
const char kGeographicPlacement[] = R"(
// Where it lies: the south-west cell, at x = 0 and z = 0, in degrees.
#declare TerrainLatitude = {latitude};  // north, {datum}
#declare TerrainLongitude = {longitude};  // east
)";

// The part of the scene after its numbers. Terrain's height field is the
// filled surface, one vertex a cell: columns west to east along x, rows
// south to north along z, the unit square scaled to the grid's metres. It
// is clipped by the mask as a second height field, stretched so tall that
// its inside is, at every height the terrain reaches, just where the mask
// is above one half: half a cell beyond each valid cell and no further.
const char kSceneBody[] = R"(
// Where the two images are: TerrainFolder, by default the folder the scene
// was written in; when they are not there (the scene and its images have
// moved together), the folder POV-Ray runs in or its library path (+L).
#ifndef (TerrainFolder)
  #declare TerrainFolder = TerrainWrittenIn;
#end
#macro TerrainFile(Name)
  #if (file_exists(concat(TerrainFolder, Name))) concat(TerrainFolder, Name) #else Name #end
#end

#ifndef (Exaggeration)
  #declare Exaggeration = TerrainExaggeration;  // 1: true proportions
#end
#ifndef (TopDown)
  #declare TopDown = 0;
#end
#ifndef (SnowLine)
  #declare SnowLine = 3000;  // metres above sea level: snow lies above it
#end

#declare TerrainWidth = max(TerrainCols - 1, 1) * TerrainCellX;  // metres, west to east
#declare TerrainDepth = max(TerrainRows - 1, 1) * TerrainCellY;  // metres, south to north
// Metres from the lowest to the highest elevation, exaggerated: the
// highest stands at 60000 / 65535 of the unit height field.
#declare TerrainHeight = (TerrainHighest - TerrainLowest) * Exaggeration;
#local Top = 60000 / 65535;
#local UnitHeight = max(TerrainHeight, 0.001) / Top;
// A height in metres as the unit height field has it, for colour maps: 0
// at the lowest elevation, 60000 / 65535 at the highest, and never beyond
// 0..1 (the lowest ground is met a hair below 0).
#declare TerrainLevel = function(Y) { min(max(Y / UnitHeight, 0), 1) }
// The elevation above sea level, in metres, of a height of Terrain.
#declare TerrainElevation = function(Y) { TerrainLowest + Y / Exaggeration }
// How far the model's base lies below its lowest cell, in metres.
#declare TerrainBase = 0.025 * sqrt(TerrainWidth * TerrainDepth) + 0.05 * TerrainHeight;

// The two images span the grid from its first cell to its last, and a
// thousandth of a cell more on each side, so that the grid's border cells
// are drawn to their own points.
#local EdgeX = TerrainCellX / 1000;
#local EdgeZ = TerrainCellY / 1000;
#macro TerrainSpan(Height)
  scale <TerrainWidth + 2 * EdgeX, Height, TerrainDepth + 2 * EdgeZ> translate <-EdgeX, 0, -EdgeZ>
#end

// The valid cells' outline, cut straight down to the base: inside it, at
// every height the model reaches, is just where the mask is above one half,
// half a cell beyond each valid cell and no further. A grid without a void
// cell is cut at its own edge alone.
#local TerrainBlock = box { <-EdgeX / 2, -TerrainBase, -EdgeZ / 2>,
                           <TerrainWidth + EdgeX / 2, 1e9, TerrainDepth + EdgeZ / 2> }
#if (TerrainWhole)
  #declare TerrainCut = object { TerrainBlock }
#else
  #declare TerrainCut = intersection {
    object { TerrainBlock }
    height_field { pgm TerrainFile(TerrainMask) TerrainSpan(2e9) translate -1e9 * y }
  }
#end

// The earth of the model's sides and base.
#ifndef (TerrainSides)
  #declare TerrainSides = texture {
    pigment {
      gradient y
      color_map {
        [0.0 color rgb <0.11, 0.07, 0.04>]
        [0.5 color rgb <0.17, 0.11, 0.07>]
        [1.0 color rgb <0.11, 0.07, 0.04>]
      }
      scale TerrainBase / 3
    }
    finish { ambient 0.15 diffuse 0.7 }
  }
#end

#if (TopDown)
  // Grey by height, unlit: black at the lowest elevation, 0.92 at the highest.
  #local Surface = texture {
    pigment { function { TerrainLevel(y) } color_map { [0 color rgb 0] [1 color rgb 1] } }
    finish { ambient 1 diffuse 0 }
  }
#else
  #ifndef (TerrainTexture)
    // The colours of the land by its elevation above sea level and its
    // slope: meadows low, forest above them, bare ground higher up, snow
    // above the snow line, rock wherever the ground is steeper than about
    // 35 degrees; water on the flat lowest ground where the quad has a lake.
    #local Meadow = texture {
      pigment { bozo color_map { [0 color rgb <0.09, 0.15, 0.04>] [1 color rgb <0.14, 0.19, 0.06>] }
                scale 150 }
      finish { ambient 0.1 diffuse 0.8 }
    }
    #local Forest = texture {
      pigment { bozo color_map { [0 color rgb <0.03, 0.07, 0.02>] [1 color rgb <0.06, 0.11, 0.04>] }
                scale 120 }
      finish { ambient 0.1 diffuse 0.8 }
    }
    #local Bare = texture {
      pigment { bozo color_map { [0 color rgb <0.19, 0.15, 0.09>] [1 color rgb <0.26, 0.21, 0.14>] }
                scale 150 }
      finish { ambient 0.1 diffuse 0.8 }
    }
    #local Rock = texture {
      pigment { granite color_map { [0 color rgb <0.16, 0.14, 0.12>] [1 color rgb <0.32, 0.30, 0.27>] }
                scale 300 }
      finish { ambient 0.1 diffuse 0.8 }
    }
    #local Snow = texture { pigment { color rgb <0.92, 0.94, 0.98> } finish { ambient 0.3 diffuse 0.9 } }
    // The slope pattern is 1 on level ground and falls by 1/180 a degree;
    // ground steeper than 33 to 37 degrees in truth turns to rock, the
    // slopes as the exaggeration draws them.
    #local Drawn = function(A) { degrees(atan(Exaggeration * tan(radians(A)))) / 180 }
    #local RockFrom = 1 - Drawn(37);
    #local GroundTo = 1 - Drawn(33);
    #macro TerrainSteep(Ground)
      texture { slope { y } texture_map { [0 Rock] [RockFrom Rock] [GroundTo Ground] [1 Ground] } }
    #end
    #local SteepMeadow = TerrainSteep(Meadow)
    #local SteepForest = TerrainSteep(Forest)
    #local SteepBare = TerrainSteep(Bare)
    #local SteepSnow = TerrainSteep(Snow)
    // Elevations in metres as the pattern's 0..1.
    #local Low = min(TerrainLowest, SnowLine - 2500) - 1;
    #local High = max(TerrainHighest, SnowLine) + 1;
    #local Key = function(M) { min(max((M - Low) / (High - Low), 0), 1) }
    #local Land = texture {
      function { Key(TerrainElevation(y)) }
      texture_map {
        [Key(Low)                        SteepMeadow]
        [Key(min(1200, SnowLine - 1500)) SteepMeadow]
        [Key(min(1600, SnowLine - 1100)) SteepForest]
        [Key(SnowLine - 500)             SteepForest]
        [Key(SnowLine - 300)             SteepBare]
        [Key(SnowLine)                   SteepBare]
        [Key(SnowLine + 50)              SteepSnow]
        [1                               SteepSnow]
      }
    }
    #ifdef (TerrainWater)
      #local Water = texture {
        pigment { color rgb <0.02, 0.06, 0.12> }
        finish { ambient 0.05 diffuse 0.4 specular 0.6 roughness 0.01 reflection 0.25 }
      }
      // Within a centimetre of the lake's level.
      #declare TerrainTexture = texture {
        function { select(abs(y - TerrainWater * TerrainHeight) - 0.01, 0, 1) }
        texture_map { [0.5 Water] [0.5 Land] }
      }
    #else
      #declare TerrainTexture = texture { Land }
    #end
  #end
  #local Surface = TerrainTexture;
#end

// The surface of the valid cells, y = 0 at the lowest elevation, solid
// below. POV-Ray draws no height field of one height: a level surface is
// the top of a box.
#if (TerrainFlat)
  #local TerrainSurfaceField = box { <-EdgeX, -1e9, -EdgeZ>, <TerrainWidth + EdgeX, 0, TerrainDepth + EdgeZ> }
#else
  #local TerrainSurfaceField = height_field {
    tga TerrainFile(TerrainSurface)
    smooth
    TerrainSpan(UnitHeight)
  }
#end
#declare Terrain = object {
  TerrainSurfaceField
  clipped_by { object { TerrainCut } }
  texture { Surface }
}

// The quad as a solid model: its surface, its outline cut straight down to
// a base TerrainBase below its lowest cell. (A height field is solid below
// its surface, all the way down.)
#declare TerrainModel = intersection {
  object { TerrainSurfaceField texture { Surface } }
  object { TerrainCut texture { TerrainSides } }
}

#ifndef (TerrainOnly)
#if (TopDown)
object { Terrain }

// Straight from above, one cell's width of picture a cell whatever the
// picture's proportions: the quad's cells fill its width or its height,
// the rest is the dark blue of the void.
global_settings { ambient_light 1 }
background { color rgb <0, 0, 0.3> }
#local FrameX = TerrainCols * TerrainCellX;
#local FrameZ = TerrainRows * TerrainCellY;
#if (FrameX / FrameZ > image_width / image_height)
  #local FrameZ = FrameX * image_height / image_width;
#else
  #local FrameX = FrameZ * image_width / image_height;
#end
camera {
  orthographic
  location <TerrainWidth / 2, 2 * TerrainHeight + 1, TerrainDepth / 2>
  direction <0, -1, 0>
  up <0, 0, FrameZ>
  right <FrameX, 0, 0>
}
#else
object { TerrainModel }

#ifndef (SunAzimuth)
  #declare SunAzimuth = 300;  // degrees clockwise from north
#end
#ifndef (SunElevation)
  #declare SunElevation = 30;  // degrees above the horizon
#end

// The camera from the south, looking down on the quad, at the distance and
// the tilt that frame the points of TerrainFrame (the outline at its
// edge's heights and at its base, and the highest ground) with a margin,
// filling as much of the picture as its proportions allow.
#local Aspect = image_width / image_height;
#local Margin = 0.03;
#if (Aspect >= 1)
  #local TanX = tan(radians(20));
  #local TanY = TanX / Aspect;
#else
  #local TanY = tan(radians(20));
  #local TanX = TanY * Aspect;
#end
#local Points = dimension_size(TerrainFrame, 1);
#local Framed = array[2 * Points];
#for (K, 0, Points - 1)
  #local P = TerrainFrame[K];
  #declare Framed[2 * K] = <P.x, P.y * TerrainHeight, P.z>;
  #declare Framed[2 * K + 1] = <P.x, -TerrainBase, P.z>;
#end
#local Span = max(TerrainWidth, TerrainDepth);
// Fits the points seen from the tilt T (degrees down from the horizon):
// the point looked at, the distance to it and how much of the picture's
// frame their extent fills.
#macro TerrainFit(T, Centre, Distance, Filled)
  #local Ahead = <0, -sin(radians(T)), cos(radians(T))>;
  #local Up = vcross(Ahead, x);
  #local C = <TerrainWidth / 2, TerrainHeight / 2, TerrainDepth / 2>;
  #for (Pass, 0, 5)
    #local D = 0;
    #for (K, 0, 2 * Points - 1)
      #local Q = Framed[K] - C;
      #local Depth = vdot(Q, Ahead);
      #local D = max(D, abs(Q.x) / (TanX * (1 - Margin)) - Depth,
                     abs(vdot(Q, Up)) / (TanY * (1 - Margin)) - Depth);
    #end
    // The points seen furthest left, right, down and up: their offsets
    // across the view and their depths. A shift across the view keeps every
    // depth, so the shift that puts a pair at equal angles either side is
    // exact for that pair; near points move across the picture more than
    // far ones.
    #local X0 = 1e9; #local X1 = -1e9; #local Y0 = 1e9; #local Y1 = -1e9;
    #for (K, 0, 2 * Points - 1)
      #local Q = Framed[K] - C;
      #local Depth = D + vdot(Q, Ahead);
      #local Across = vdot(Q, Up);
      #if (Q.x / Depth < X0) #local X0 = Q.x / Depth; #local SeenLeft = <Q.x, Depth, 0>; #end
      #if (Q.x / Depth > X1) #local X1 = Q.x / Depth; #local SeenRight = <Q.x, Depth, 0>; #end
      #if (Across / Depth < Y0) #local Y0 = Across / Depth; #local SeenDown = <Across, Depth, 0>; #end
      #if (Across / Depth > Y1) #local Y1 = Across / Depth; #local SeenUp = <Across, Depth, 0>; #end
    #end
    #if (Pass < 5)
      #local C = C + x * (SeenLeft.x * SeenRight.y + SeenRight.x * SeenLeft.y) / (SeenLeft.y + SeenRight.y) +
                 Up * (SeenDown.x * SeenUp.y + SeenUp.x * SeenDown.y) / (SeenDown.y + SeenUp.y);
    #end
  #end
  // The share of the frame the points' convex hull covers, as they are
  // seen: its area by a walk around it (gift wrapping) from the leftmost.
  #local Hulled = 2 * TerrainFrameHulled;
  #local Seen = array[Hulled];
  #local First = 0;
  #for (K, 0, Hulled - 1)
    #local Q = Framed[K] - C;
    #local Depth = D + vdot(Q, Ahead);
    #declare Seen[K] = <Q.x / Depth, vdot(Q, Up) / Depth, 0>;
    #if (Seen[K].x < Seen[First].x)
      #local First = K;
    #end
  #end
  #local Area = 0;
  #local At = First;
  #local Steps = 0;
  #while (Steps < Hulled)
    #local Next = mod(At + 1, Hulled);
    #for (K, 0, Hulled - 1)
      #local Cross = (Seen[Next].x - Seen[At].x) * (Seen[K].y - Seen[At].y) -
                     (Seen[Next].y - Seen[At].y) * (Seen[K].x - Seen[At].x);
      #if (Cross < 0)
        #local Next = K;
      #end
    #end
    #local Area = Area + Seen[At].x * Seen[Next].y - Seen[Next].x * Seen[At].y;
    #local At = Next;
    #local Steps = (At = First ? Hulled : Steps + 1);
  #end
  #declare Centre = C;
  #declare Distance = D;
  #declare Filled = abs(Area) / 2 / (4 * TanX * TanY);
#end
// The tilt that fills the frame best, a lower one where two fill it alike.
#local Best = -1;
#local C = 0;
#local D = 0;
#local F = 0;
// Every fifth degree first, then each degree beside the best of those: the
// share filled can rise and fall within a few degrees, where the frame's
// limit passes from one point to another.
#local Tilt = 10;
#for (Pass, 0, 1)
  #local Around = Tilt;
  #for (T, (Pass = 0 ? 10 : max(Around - 4, 10)), (Pass = 0 ? 60 : min(Around + 4, 60)),
       (Pass = 0 ? 5 : 1))
    TerrainFit(T, C, D, F)
    #local Score = F * (1 - 0.003 * (T - 10));
    #if (Score > Best)
      #local Best = Score;
      #local Tilt = T;
    #end
  #end
#end
#declare TerrainLookedAt = 0;
#declare TerrainDistance = 0;
#declare TerrainFilled = 0;
TerrainFit(Tilt, TerrainLookedAt, TerrainDistance, TerrainFilled)
#local Ahead = <0, -sin(radians(Tilt)), cos(radians(Tilt))>;
camera {
  location TerrainLookedAt - TerrainDistance * Ahead
  right x * Aspect
  angle degrees(2 * atan(TanX))
  look_at TerrainLookedAt
}

// The sun, parallel, from the side; shadows soft at their edges.
#local Middle = <TerrainWidth / 2, 0, TerrainDepth / 2>;
#local Azimuth = radians(SunAzimuth);
#local Elevation = radians(SunElevation);
light_source {
  Middle + 10 * Span * <sin(Azimuth) * cos(Elevation), sin(Elevation),
                        cos(Azimuth) * cos(Elevation)>
  color rgb <1.0, 0.96, 0.88>
  area_light 0.4 * Span * x, 0.4 * Span * z, 4, 4 adaptive 1 jitter circular orient
  parallel
  point_at Middle
}
// The light of the sky on the shadowed side.
light_source {
  Middle + 10 * Span * <-sin(Azimuth), 1.5, -cos(Azimuth)>
  color rgb <0.16, 0.18, 0.22>
  parallel
  point_at Middle
  shadowless
}

// A sky behind the model, hazy at the picture's foot and bluer towards its
// top (the camera looks down: the picture's rows run from the lowest
// direction it sees to the highest), and haze that grows with distance.
#local SkyLow = -sin(radians(Tilt) + atan(TanY));
#local SkyHigh = -sin(radians(Tilt) - atan(TanY));
sky_sphere {
  pigment {
    function { min(max((y - SkyLow) / (SkyHigh - SkyLow), 0), 1) }
    color_map {
      [0.00 color rgb <0.72, 0.77, 0.86>]
      [0.40 color rgb <0.56, 0.66, 0.83>]
      [1.00 color rgb <0.27, 0.42, 0.73>]
    }
  }
}
fog {
  distance 20 * Span
  color rgbt <0.72, 0.77, 0.86, 0.8>
}
#end
#end
)";

}  // namespace scene_text
