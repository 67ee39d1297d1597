// Where an image lies (--world-file): beside the image, a world file of six
// numbers (the cell size, two rotations, the cell size north to south as a
// negative number, the easting and northing of the north-west cell's
// centre) and a .prj of its UTM zone and datum, for the samples, a 10 m
// quad, a quad whose ldef names its cells' corners and a mosaic, in every
// argument form; GDAL places the PNG by them just where it places the
// transfer itself; a transfer that cannot be placed is refused before
// anything is written.
#include <gtest/gtest.h>

#include <functional>

#include "dem_writer.h"
#include "hgt_writer.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// The sample 7018's world file: 30 m cells, its north-west cell's centre
// where make_dem placed the west quad of the pair (tools/make_dem.cpp).
const std::string kSampleWorld = "30\n0\n0\n-30\n412350\n4187430\n";

// The sample's coordinate system, NAD27 / UTM zone 12N, as GDAL writes it in
// ESRI's WKT (gdalsrsinfo -o wkt_esri EPSG:26712, on one line).
const std::string kSamplePrj =
    "PROJCS[\"NAD_1927_UTM_Zone_12N\",GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_"
    "American_1927\",SPHEROID[\"Clarke_1866\",6378206.4,294.978698213898]],PRIMEM[\"Greenwich\","
    "0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER["
    "\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_"
    "Meridian\",-111.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],"
    "UNIT[\"Meter\",1.0]]";

std::string sample(const std::string& path) {
  return source_file("examples/" + path);
}

RunResult convert(const TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {KALVERON_EXE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_process(dir.path(), command, "", 30000);
}

// A placed transfer of a quad in `folder`/`prefix`, where `place` says, its
// ldef's INTR `point`.
void write_placed(const TempDir& dir, const std::string& folder, const std::string& prefix,
                  const sdts::Place& place, bool ten_metre, const std::string& point = "CE") {
  dir.make_folder(folder);
  const std::string modules = dir.file(folder + "/" + prefix);
  const std::string cel0 =
      ten_metre
          ? sdts::cel0_module(sdts::quad_terrain_10m(36, 30, 4, false), sdts::Layout::own_leaders)
          : sdts::cel0_module(sdts::quad_terrain(36, 30, 4, true), sdts::Layout::own_leaders);
  ASSERT_TRUE(
      sdts::write_placed_transfer(modules, 36, 30, cel0, ten_metre ? 10 : 30, "METERS", place));
  sdts::LdefShape shape;
  shape.point = point;
  dir.write(folder + "/" + prefix + "ldef.ddf", sdts::ldef_module(36, 30, shape));
}

// --- Where each quad lies ----------------------------------------------------

struct PlacedCase : NamedCase {
  std::function<void(const TempDir&)> make;  // fixtures in the test's folder, or none
  std::vector<std::string> arguments;        // OUT: the image
  std::string world;                         // the world file's text
  std::string system;                        // the .prj's name of the coordinate system
  std::string meridian;                      // its central meridian
  std::string epsg;                          // GDAL's name of it
  std::vector<std::string> transfers;        // the catalogs GDAL reads the same place from
};

const PlacedCase kPlaced[] = {
    {{"the 30 m sample"},
     nullptr,
     {sample("7018"), "OUT"},
     kSampleWorld,
     "NAD_1927_UTM_Zone_12N",
     "-111.0",
     "EPSG:26712",
     {sample("7018/7018catd.ddf")}},
    {{"a 10 m quad"},
     [](const TempDir& dir) {
       sdts::Place place;
       place.easting = 412345;
       place.northing = 4187435;
       place.zone = 13;
       place.datum = "NAX";  // NAD83, as the XREF module codes it
       write_placed(dir, "q", "4010", place, true);
     },
     {"q", "OUT"},
     "10\n0\n0\n-10\n412345\n4187435\n",
     "NAD_1983_UTM_Zone_13N",
     "-105.0",
     "EPSG:26913",
     {"q/4010catd.ddf"}},
    {{"a quad placed by its cells' corners"},
     [](const TempDir& dir) {
       // The address of the north-west cell's top-left corner, half a cell
       // from its centre at 500015, 4000015.
       sdts::Place place;
       place.easting = 500000;
       place.northing = 4000030;
       place.zone = 1;
       place.datum = "WGE";  // WGS84
       write_placed(dir, "q", "7020", place, false, "TL");
     },
     {"q", "OUT"},
     "30\n0\n0\n-30\n500015\n4000015\n",
     "WGS_1984_UTM_Zone_1N",
     "-177.0",
     "EPSG:32601",
     {"q/7020catd.ddf"}},
    {{"the mosaic of the two samples"},
     nullptr,
     {"--mosaic", "OUT", sample("7019"), sample("7018")},  // the east one first
     kSampleWorld,
     "NAD_1927_UTM_Zone_12N",
     "-111.0",
     "EPSG:26712",
     {sample("7018/7018catd.ddf"), sample("7019/7019catd.ddf")}},
};

class Placed : public ::testing::TestWithParam<PlacedCase> {};

std::vector<std::string> with_image(std::vector<std::string> arguments, const std::string& image) {
  for (std::string& word : arguments)
    if (word == "OUT")
      word = image;
  arguments.insert(arguments.begin(), "--world-file");
  return arguments;
}

// The world file beside the PNG holds the quad's place; the .prj its UTM
// zone and datum, on one line.
TEST_P(Placed, TheWorldFileAndPrjSayWhereTheQuadLies) {
  const PlacedCase& c = GetParam();
  TempDir dir;
  if (c.make)
    c.make(dir);
  const RunResult run = convert(dir, with_image(c.arguments, "out.png"));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(dir.read("out.pgw"), c.world);
  const std::string prj = dir.read("out.prj");
  EXPECT_EQ(prj.rfind("PROJCS[\"" + c.system + "\",", 0), 0u) << prj;
  EXPECT_NE(prj.find("PARAMETER[\"Central_Meridian\"," + c.meridian + "]"), std::string::npos)
      << prj;
  EXPECT_EQ(prj.find('\n'), std::string::npos);
}

// What gdalinfo says of where a raster lies: its size, origin and pixel size.
std::string gdal_placement(const TempDir& dir, const std::string& gdalinfo,
                           const std::string& raster) {
  const RunResult run = run_process(dir.path(), {gdalinfo, raster}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::string placement;
  for (const char* key : {"Size is ", "Origin = ", "Pixel Size = "}) {
    const std::size_t at = run.out.find(std::string("\n") + key);
    EXPECT_NE(at, std::string::npos) << key << " in " << run.out;
    if (at != std::string::npos)
      placement += run.out.substr(at + 1, run.out.find('\n', at + 1) - at);
  }
  return placement;
}

// GDAL places the PNG, read with its world file, where it places the
// transfer (the mosaic: both transfers as one), and names the .prj's system
// as the EPSG's.
TEST_P(Placed, GdalPlacesThePngWhereItPlacesTheTransfer) {
  const std::string gdalinfo = program_on_path("gdalinfo");
  const std::string gdalsrsinfo = program_on_path("gdalsrsinfo");
  const std::string gdalbuildvrt = program_on_path("gdalbuildvrt");
  if (gdalinfo.empty() || gdalsrsinfo.empty() || gdalbuildvrt.empty())
    GTEST_SKIP() << "no gdalinfo, gdalsrsinfo and gdalbuildvrt on PATH: GDAL's reading of the "
                    "world file is not compared";
  const PlacedCase& c = GetParam();
  TempDir dir;
  if (c.make)
    c.make(dir);
  const RunResult run = convert(dir, with_image(c.arguments, "out.png"));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::string transfer = c.transfers[0];
  if (c.transfers.size() > 1) {
    std::vector<std::string> build = {gdalbuildvrt, "-q", "whole.vrt"};
    build.insert(build.end(), c.transfers.begin(), c.transfers.end());
    const RunResult built = run_process(dir.path(), build, "", 30000);
    ASSERT_EQ(built.exit_status, 0) << built.err;
    transfer = "whole.vrt";
  }
  const std::string expected = gdal_placement(dir, gdalinfo, transfer);
  ASSERT_NE(expected.find("Origin = "), std::string::npos);
  EXPECT_EQ(gdal_placement(dir, gdalinfo, "out.png"), expected);
  const RunResult named = run_process(dir.path(), {gdalsrsinfo, "-o", "epsg", "out.prj"}, "");
  EXPECT_EQ(named.exit_status, 0) << named.err;
  EXPECT_NE(named.out.find(c.epsg + "\n"), std::string::npos) << named.out;
}

INSTANTIATE_TEST_SUITE_P(Quads, Placed, ::testing::ValuesIn(kPlaced), CaseName());

// --- Tiles and DEMs ----------------------------------------------------------

// A DEM of `land` in arc-seconds of `dx` x `dy` whose north-west cell lies at
// 106 W, 40 N, on the A record's datum `datum`.
dem::File geographic_dem(const sdts::Grid& land, double dx, double dy, int datum) {
  dem::File geographic = dem::from_grid(land, -381600, 144000, dx, dy);
  geographic.system = 0;
  geographic.zone = 0;
  geographic.ground_unit = 3;
  geographic.datum = datum;
  return geographic;
}

// The inputs a case names: 3-arc-second tiles (N39W106, and N39W105 east of
// it), and two DEMs of 40 x 30 cells: a UTM quad in zone 13 on NAD83 whose
// north-west cell lies at 399990, 4399980, and one in arc-seconds on NAD27
// whose north-west cell lies at 106 W, 40 N.
void write_inputs(const TempDir& dir, const std::vector<std::string>& names) {
  const sdts::Grid land = sdts::synthetic_terrain(40, 30, 9);  // no void: the rectangle is all
  for (const std::string& name : names) {
    if (name == "N39W106.hgt" || name == "N39W105.hgt") {
      dir.write(name, hgt::tile(sdts::synthetic_terrain(1201, 1201, name[5] == '6' ? 8 : 10)));
    } else if (name == "utm.dem") {
      dir.write(name, dem::file(dem::from_grid(land, 399990, 4399980, 30, 30), true));
    } else if (name == "geo21.dem") {
      dir.write(name, dem::file(geographic_dem(land, 2, 1, 4), true));
    } else if (name == "geo.dem") {
      dir.write(name, dem::file(geographic_dem(land, 3, 3, 1), true));
    }
  }
}

// The coordinate systems as GDAL writes them in ESRI's WKT (gdalsrsinfo -o
// wkt_esri EPSG:4326, EPSG:4267, EPSG:4269, EPSG:26913, on one line).
const std::string kWgs84 =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const std::string kNad27 =
    "GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\","
    "6378206.4,294.978698213898]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const std::string kNad83 =
    "GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\","
    "6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const std::string kNad83Utm13 =
    "PROJCS[\"NAD_1983_UTM_Zone_13N\",GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_North_American_"
    "1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT["
    "\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_"
    "Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-105.0],"
    "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

struct InputCase : NamedCase {
  std::vector<std::string> arguments;   // OUT: the image
  std::string world;                    // the world file's text
  std::string prj;                      // the .prj's text
  std::vector<std::string> gdal_reads;  // the inputs GDAL places as the image, as one
};

const InputCase kInputs[] = {
    {{"an SRTM tile"},
     {"N39W106.hgt", "OUT"},
     "0.0008333333333333334\n0\n0\n-0.0008333333333333334\n-106\n40\n",
     kWgs84,
     {"N39W106.hgt"}},
    {{"a UTM DEM"},
     {"utm.dem", "OUT"},
     "30\n0\n0\n-30\n399990\n4399980\n",
     kNad83Utm13,
     {"utm.dem"}},
    {{"a DEM in arc-seconds"},
     {"geo.dem", "OUT"},
     "0.0008333333333333334\n0\n0\n-0.0008333333333333334\n-106\n40\n",
     kNad27,
     {"geo.dem"}},
    {{"a DEM in arc-seconds of 2 x 1"},
     {"geo21.dem", "OUT"},
     "0.0005555555555555556\n0\n0\n-0.0002777777777777778\n-106\n40\n",
     kNad83,
     {"geo21.dem"}},
    {{"a mosaic of a tile and the tile east of it, the east one first"},
     {"--mosaic", "OUT", "N39W105.hgt", "N39W106.hgt"},
     "0.0008333333333333334\n0\n0\n-0.0008333333333333334\n-106\n40\n",
     kWgs84,
     {"N39W106.hgt", "N39W105.hgt"}},
};

class PlacedInput : public ::testing::TestWithParam<InputCase> {};

// A tile's or a DEM's world file places its north-west cell's centre in its
// own coordinates; the .prj names them; GDAL places the image where it
// places the tile.
TEST_P(PlacedInput, TheWorldFileAndPrjSayWhereItLies) {
  const InputCase& c = GetParam();
  TempDir dir;
  write_inputs(dir, c.arguments);
  const RunResult run = convert(dir, with_image(c.arguments, "out.png"));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(dir.read("out.pgw"), c.world);
  EXPECT_EQ(dir.read("out.prj"), c.prj);
  const std::string gdalinfo = program_on_path("gdalinfo");
  const std::string gdalbuildvrt = program_on_path("gdalbuildvrt");
  if (gdalinfo.empty() || gdalbuildvrt.empty())
    GTEST_SKIP() << "no gdalinfo and gdalbuildvrt on PATH: GDAL's placing of the image is not "
                    "compared";
  std::string input = c.gdal_reads[0];
  if (c.gdal_reads.size() > 1) {
    std::vector<std::string> build = {gdalbuildvrt, "-q", "whole.vrt"};
    build.insert(build.end(), c.gdal_reads.begin(), c.gdal_reads.end());
    const RunResult built = run_process(dir.path(), build, "", 30000);
    ASSERT_EQ(built.exit_status, 0) << built.err;
    input = "whole.vrt";
  }
  EXPECT_EQ(gdal_placement(dir, gdalinfo, "out.png"), gdal_placement(dir, gdalinfo, input));
}

INSTANTIATE_TEST_SUITE_P(Table, PlacedInput, ::testing::ValuesIn(kInputs), CaseName());

// A DEM --world-file cannot place is refused before anything is written:
// one in a state plane, one whose datum the A record does not give.
TEST(UnplacedInput, ADemTheWorldFileCannotPlaceIsRefused) {
  TempDir dir;
  const sdts::Grid land = sdts::synthetic_terrain(40, 30, 9);
  dem::File state_plane = dem::from_grid(land, 399990, 4399980, 30, 30);
  state_plane.system = 2;
  dir.write("sp.dem", dem::file(state_plane, true));
  dem::File no_datum = dem::from_grid(land, 399990, 4399980, 30, 30);
  no_datum.datum = 0;
  dir.write("nd.dem", dem::file(no_datum, false));
  dir.write("w72.dem", dem::file(geographic_dem(land, 3, 3, 2), false));
  dem::File east = dem::from_grid(land, 399990 + 29 * 30, 4399980, 30, 30);
  east.datum = 0;
  dir.write("nd-east.dem", dem::file(east, false));
  const struct {
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {{"sp.dem", "q.png"},
       "kalveron: sp.dem: a DEM whose ground coordinates are neither UTM nor "
       "arc-seconds; --world-file places neither; nothing was written\n"},
      {{"nd.dem", "q.png"},
       "kalveron: nd.dem: the datum code 0, where --world-file names NAD27, "
       "NAD83 and WGS84; nothing was written\n"},
      {{"w72.dem", "q.png"},
       "kalveron: w72.dem: the datum WGS72, where --world-file names NAD27, "
       "NAD83 and WGS84; nothing was written\n"},
      {{"--mosaic", "q.png", "nd.dem", "nd-east.dem"},
       "kalveron: nd.dem: the datum code 0, where --world-file names NAD27, NAD83 and WGS84; "
       "nothing was written\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"--world-file"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const RunResult run = convert(dir, words);
    EXPECT_EQ(run.exit_status, 1) << c.words[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    for (const char* file : {"q.png", "q.pgw", "q.prj"})
      EXPECT_FALSE(dir.exists(file)) << c.words[0] << " " << file;
  }
}

// --- Every argument form ----------------------------------------------------

struct FormCase : NamedCase {
  std::vector<std::string> arguments;
  std::string image, world, prj;  // the files written
};

const FormCase kForms[] = {
    {{"a folder and its image"}, {sample("7018"), "q.tga"}, "q.tga", "q.tgw", "q.prj"},
    {{"a folder alone"}, {sample("7018")}, "7018.tga", "7018.tgw", "7018.prj"},
    {{"an archive"}, {"7018.tar.gz", "Q.TGA"}, "Q.TGA", "Q.tgw", "Q.prj"},
    {{"three names"},
     {sample("7018/7018ldef.ddf"), sample("7018/7018cel0.ddf"), "q.r16"},
     "q.r16",
     "q.r16w",
     "q.prj"},
    {{"a range"}, {"--range", "400:1200", sample("7018"), "q.raw"}, "q.raw", "q.wld", "q.prj"},
    {{"three names and a range"},
     {"--range", "400:1200", sample("7018/7018ldef.ddf"), sample("7018/7018cel0.ddf"), "q.pgm"},
     "q.pgm",
     "q.pmw",
     "q.prj"},
    {{"a scene"}, {"--scene", "q.pov", sample("7018"), "q.heights"}, "q.heights", "q.wld", "q.prj"},
    {{"a batch"},
     {"--output-dir", "L", "--scene", sample("7018")},
     "L/7018.tga",
     "L/7018.tgw",
     "L/7018.prj"},
    {{"a batch with a range"},
     {"--output-dir", "L", "--range", "400:1200", sample("7018")},
     "L/7018.tga",
     "L/7018.tgw",
     "L/7018.prj"},
};

class Form : public ::testing::TestWithParam<FormCase> {};

// Each form writes the sample's world file and .prj beside its image, named
// after the image, and the image and reports it writes without them.
TEST_P(Form, WritesTheWorldFileBesideTheImage) {
  const FormCase& c = GetParam();
  TempDir dir;
  std::vector<sdts::TarMember> members;
  for (const char* module : {"catd", "ldef", "cel0", "iref", "ddsh", "rsdf", "xref"}) {
    const std::string name = std::string("7018") + module + ".ddf";
    members.emplace_back("7018/" + name, read_source("examples/7018/" + name));
  }
  dir.write("7018.tar.gz", sdts::gzipped(sdts::tar_archive(members)));
  const RunResult without = convert(dir, c.arguments);
  ASSERT_EQ(without.exit_status, 0) << without.err;
  const std::string image = dir.read(c.image);
  ASSERT_FALSE(image.empty());
  EXPECT_FALSE(dir.exists(c.world));

  std::vector<std::string> arguments = c.arguments;
  arguments.push_back("--world-file");
  const RunResult run = convert(dir, arguments);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, without.out);
  EXPECT_EQ(dir.read(c.image), image);
  EXPECT_EQ(dir.read(c.world), kSampleWorld);
  EXPECT_EQ(dir.read(c.prj), kSamplePrj);
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Form, ::testing::ValuesIn(kForms), CaseName());

// --- Transfers that cannot be placed -----------------------------------------

struct UnplacedCase : NamedCase {
  std::vector<std::string> arguments;  // "ten": the 10 m sample's folder, which has no RSDF
  std::string err;                     // standard error, whole
  std::string out;                     // standard output, whole
};

const std::string kNoRsdf = ": no raster definition (RSDF) module to place the quad by, which "
                            "--world-file needs; nothing was written\n";

const UnplacedCase kUnplaced[] = {
    {{"a transfer"}, {"ten", "q.tga"}, "kalveron: ten/4010catd.ddf" + kNoRsdf, ""},
    {{"three names"},
     {"ten/4010ldef.ddf", "ten/4010cel0.ddf", "q.tga"},
     "kalveron: ten/4010ldef.ddf" + kNoRsdf,
     ""},
    {{"a range"},
     {"--range", "0:3000", "ten", "q.tga"},
     "kalveron: ten/4010catd.ddf" + kNoRsdf,
     ""},
    {{"three names and a range"},
     {"--range", "0:3000", "ten/4010ldef.ddf", "ten/4010cel0.ddf", "q.tga"},
     "kalveron: ten/4010ldef.ddf" + kNoRsdf,
     ""},
    {{"a mosaic of one"}, {"--mosaic", "q.tga", "ten"}, "kalveron: ten/4010catd.ddf" + kNoRsdf, ""},
    {{"a batch"},
     {"--output-dir", "L", "ten"},
     "kalveron: ten/4010catd.ddf" + kNoRsdf,
     "0 images written, 1 transfer failed\n"},
    {{"a datum the prj cannot name"},
     {"wgs72", "q.tga"},
     "kalveron: wgs72/7021xref.ddf: the datum WGS72, where --world-file names NAD27, NAD83 and "
     "WGS84; nothing was written\n",
     ""},
    {{"a mosaic in a datum the prj cannot name"},
     {"--mosaic", "q.tga", "wgs72", sample("7018")},
     "kalveron: wgs72/7021xref.ddf: the datum WGS72, where --world-file names NAD27, NAD83 and "
     "WGS84; nothing was written\n",
     ""},
};

class Unplaced : public ::testing::TestWithParam<UnplacedCase> {};

// One line names the transfer (its catalog, or the ldef named), the exit
// status is 1, the quad is not read and nothing is written.
TEST_P(Unplaced, IsRefusedBeforeAnythingIsWritten) {
  const UnplacedCase& c = GetParam();
  TempDir dir;
  dir.make_folder("ten");
  for (const char* module : {"catd", "ldef", "cel0", "iref", "ddsh"})
    dir.write(std::string("ten/4010") + module + ".ddf",
              read_source(std::string("examples/4010/4010") + module + ".ddf"));
  sdts::Place place;
  place.datum = "WGC";  // WGS72
  write_placed(dir, "wgs72", "7021", place, false);
  dir.make_folder("L");
  std::vector<std::string> arguments = c.arguments;
  arguments.push_back("--world-file");
  const RunResult run = convert(dir, arguments);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, c.out);
  for (const char* file : {"q.tga", "q.tgw", "q.prj", "L/4010.tga", "L/4010.tgw", "L/ten.tga"})
    EXPECT_FALSE(dir.exists(file)) << file;
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Unplaced, ::testing::ValuesIn(kUnplaced), CaseName());

}  // namespace
