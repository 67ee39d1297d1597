// Transfers named by their folder or their catalog module: the modules found
// through the catalog or by their names, in either letter case, and every
// way the finding can fail. The program runs in a folder of its own, so the
// image lands beside neither the transfer nor the test's files.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sys/stat.h>

#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

std::string in_case(std::string name, bool upper) {
  for (char& c : name)
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// A transfer PREFIX in `folder`: its ldef, cel0 and IREF modules in one
// letter case, and when `catalog` its catalog module naming them in
// `catalog_upper` case.
void write_transfer(const TempDir& dir, const std::string& folder, const std::string& prefix,
                    bool upper, bool catalog, bool catalog_upper, double cell = 30) {
  dir.make_folder(folder);
  auto path = [&](const std::string& kind) {
    return folder + "/" + in_case(prefix + kind + ".ddf", upper);
  };
  dir.write(path("ldef"), sdts::ldef_module(6, 7));
  dir.write(path("cel0"),
            sdts::cel0_module(sdts::synthetic_terrain(6, 7, 4), sdts::Layout::own_leaders));
  dir.write(path("iref"), sdts::iref_module(cell, cell));
  if (catalog) {
    auto named = [&](const std::string& kind) {
      return in_case(prefix + kind + ".ddf", catalog_upper);
    };
    dir.write(path("catd"),
              sdts::catalog_module({{"CATD", "Catalog/Directory", named("catd")},
                                    {"IREF", "Internal Spatial Reference", named("iref")},
                                    {"LDEF", "Layer Definition", named("ldef")},
                                    {"CEL0", "Cell Values", named("cel0")}}));
  }
}

RunResult run_in(const TempDir& dir, const std::string& where, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), KALVERON_EXE);
  return run_process(dir.file(where), arguments, "");
}

// The dialogue's image of the transfer written by write_transfer.
std::string expected_image() {
  TempDir dir;
  dir.write("1234ldef.ddf", sdts::ldef_module(6, 7));
  dir.write("1234cel0.ddf",
            sdts::cel0_module(sdts::synthetic_terrain(6, 7, 4), sdts::Layout::own_leaders));
  const RunResult run = run_with_pipes(dir.path(), "1234ldef.ddf\n1234cel0.ddf\nout.tga\n");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return dir.read("out.tga");
}

struct LookupCase : NamedCase {
  bool upper, catalog, catalog_upper;
  bool by_catalog_file;  // name the catalog module, not the folder
};

class TransferLookup : public ::testing::TestWithParam<LookupCase> {};

// The modules are found and converted; the image is in the folder the
// program runs in, named after the transfer's folder, or PREFIX.tga for a
// catalog named, PREFIX as the files spell it.
TEST_P(TransferLookup, FindsTheModules) {
  const LookupCase& c = GetParam();
  TempDir dir;
  write_transfer(dir, "dem", "7018", c.upper, c.catalog, c.catalog_upper);
  dir.make_folder("work");
  const std::string where =
      c.by_catalog_file ? "../dem/" + in_case("7018catd.ddf", c.upper) : "../dem";
  const RunResult run = run_in(dir, "work", {where});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      dir.read(c.by_catalog_file ? "work/" + in_case("7018", c.upper) + ".tga" : "work/dem.tga"),
      expected_image());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferLookup,
    ::testing::Values(LookupCase{{"catalog upper case"}, true, true, true, false},
                      LookupCase{{"catalog lower case"}, false, true, false, false},
                      LookupCase{{"catalog names another case"}, false, true, true, false},
                      LookupCase{{"catalog named"}, true, true, true, true},
                      LookupCase{{"no catalog upper case"}, true, false, false, false},
                      LookupCase{{"no catalog lower case"}, false, false, false, false}),
    CaseName());

struct LookupFailure : NamedCase {
  std::string err;  // standard error, the folder written as FOLDER
};

class TransferNotFound : public ::testing::TestWithParam<LookupFailure> {};

// Each failure names what was looked for; exit status 1, no image.
TEST_P(TransferNotFound, SaysWhatWasLookedFor) {
  const std::string what = GetParam().name;
  TempDir dir;
  if (what == "two catalogs") {
    write_transfer(dir, "dem", "7018", true, true, true);
    write_transfer(dir, "dem", "4010", true, true, true);
  } else if (what == "two transfers without catalogs") {
    write_transfer(dir, "dem", "7018", false, false, false);
    write_transfer(dir, "dem", "4010", false, false, false);
  } else if (what == "modules of two transfers") {
    write_transfer(dir, "dem", "7018", true, false, false);
    ::remove(dir.file("dem/7018CEL0.DDF").c_str());
    dir.write("dem/4010CEL0.DDF", "");
  } else if (what == "no cel0") {
    write_transfer(dir, "dem", "7018", true, false, false);
    ::remove(dir.file("dem/7018CEL0.DDF").c_str());
  } else if (what == "catalog names a missing file") {
    write_transfer(dir, "dem", "7018", true, true, true);
    ::remove(dir.file("dem/7018CEL0.DDF").c_str());
  } else if (what == "not a catalog, no modules beside it") {
    write_transfer(dir, "dem", "7018", true, false, false);
    ::remove(dir.file("dem/7018CEL0.DDF").c_str());
    dir.write("dem/7018CATD.DDF", sdts::ldef_module(6, 7));
  } else if (what == "catalog names a file two files could be") {
    write_transfer(dir, "dem", "7018", false, true, true);
    dir.write("dem/7018Cel0.ddf", dir.read("dem/7018cel0.ddf"));
  } else if (what == "no such folder") {
    dir.make_folder("dem");
    std::filesystem::remove(std::filesystem::u8path(dir.file("dem")));
  } else if (what == "a pipe") {
#ifdef _WIN32
    GTEST_SKIP() << "a folder holds no named pipe on Windows";
#else
    ASSERT_EQ(::mkfifo(dir.file("dem").c_str(), 0600), 0);
#endif
  }
  dir.make_folder("work");
  const RunResult run = run_in(dir, "work", {"../dem"});
  EXPECT_EQ(run.exit_status, 1);
  std::string err = GetParam().err;
  for (std::size_t at; (at = err.find("FOLDER")) != std::string::npos;)
    err.replace(at, 6, "../dem");
  EXPECT_EQ(run.err, "kalveron: " + err + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(dir.exists("work/7018.tga"));
  EXPECT_FALSE(dir.exists("work/4010.tga"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferNotFound,
    ::testing::Values(
        LookupFailure{{"two catalogs"},
                      "FOLDER: holds more than one transfer (4010CATD.DDF, 7018CATD.DDF); name "
                      "the catalog module of one"},
        LookupFailure{{"two transfers without catalogs"},
                      "FOLDER: holds more than one transfer (4010ldef.ddf, 7018ldef.ddf); name "
                      "the catalog module or the modules of one"},
        LookupFailure{{"modules of two transfers"},
                      "FOLDER: holds the modules of two transfers (7018LDEF.DDF, 4010CEL0.DDF)"},
        LookupFailure{{"no cel0"},
                      "FOLDER: holds no ????CEL0.DDF module, nor a catalog module ????CATD.DDF"},
        LookupFailure{{"catalog names a missing file"},
                      "FOLDER/7018CATD.DDF: names 7018CEL0.DDF for the CEL0 module, which is not "
                      "in FOLDER"},
        LookupFailure{{"not a catalog, no modules beside it"},
                      "FOLDER/7018CATD.DDF: not a catalog/directory module; FOLDER: holds no "
                      "????CEL0.DDF module, nor a catalog module ????CATD.DDF"},
        LookupFailure{{"catalog names a file two files could be"},
                      "FOLDER/7018catd.ddf: names 7018CEL0.DDF for the CEL0 module, and FOLDER "
                      "holds more than one file of that name in other letter cases"},
        LookupFailure{{"no such folder"}, "FOLDER: no such file or folder"},
        LookupFailure{{"a pipe"}, "FOLDER: neither a file nor a folder (a device or a pipe)"}),
    CaseName());

// A transfer's module named (its ldef, its cel0, or another, its IREF)
// stands for its transfer, also in a folder of several, with or without
// catalogs: the image is the one of the transfer of its prefix, named after
// it.
TEST(TransferLookup, AModuleNamedStandsForItsTransferAmongOthers) {
  for (bool catalogs : {true, false}) {
    SCOPED_TRACE(catalogs ? "with catalogs" : "without catalogs");
    TempDir dir;
    write_transfer(dir, "dem", "7019", false, catalogs, false);
    // Another transfer beside it, of another grid.
    dir.write("dem/7018ldef.ddf", sdts::ldef_module(3, 3));
    dir.write("dem/7018cel0.ddf",
              sdts::cel0_module(sdts::synthetic_terrain(3, 3, 9), sdts::Layout::own_leaders));
    dir.make_folder("work");
    for (const char* module :
         {"../dem/7019ldef.ddf", "../dem/7019cel0.ddf", "../dem/7019iref.ddf"}) {
      const RunResult run = run_in(dir, "work", {module});
      EXPECT_EQ(run.exit_status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(dir.read("work/7019.tga"), expected_image()) << module;
      std::remove(dir.file("work/7019.tga").c_str());
    }
  }
}

// A catalog module that cannot be read is a warning: the modules are then
// those named as a transfer's modules are, beside it.
TEST(TransferLookup, ADamagedCatalogFallsBackToTheModulesBesideIt) {
  TempDir dir;
  write_transfer(dir, "dem", "7018", true, false, false);
  dir.write("dem/7018CATD.DDF", sdts::ldef_module(6, 7));
  dir.make_folder("work");
  const RunResult run = run_in(dir, "work", {"../dem"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: ../dem/7018CATD.DDF: not a catalog/directory module; the "
                     "modules are those named ????LDEF.DDF and ????CEL0.DDF beside it\n");
  EXPECT_EQ(dir.read("work/dem.tga"), expected_image());
}

// The same warning, reported before the quad is read, counts in the run of
// every form that reads it into a whole or one of a batch: exit status 1,
// the image written.
TEST(TransferLookup, ADamagedCatalogIsAWarningInEveryForm) {
  const std::vector<std::vector<std::string>> forms = {
      {"--range", "0:3000", "../dem", "out.tga"},
      {"--mosaic", "out.tga", "../dem"},
      {"--output-dir", "out", "../dem"},
  };
  for (const std::vector<std::string>& form : forms) {
    SCOPED_TRACE(form[0]);
    TempDir dir;
    write_transfer(dir, "dem", "7018", true, false, false);
    dir.write("dem/7018CATD.DDF", sdts::ldef_module(6, 7));
    dir.make_folder("work");
    const RunResult run = run_in(dir, "work", form);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("7018CATD.DDF: not a catalog/directory module; the modules are those "
                           "named ????LDEF.DDF and ????CEL0.DDF beside it\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(dir.exists(form[0] == "--output-dir" ? "work/out/dem.tga" : "work/out.tga"));
  }
}

// The scene's cell size is the IREF module's, or with none the usual one.
TEST(TransferScene, CellSizeFromTheSpatialReference) {
  TempDir dir;
  write_transfer(dir, "dem", "7018", true, true, true, 12.5);
  RunResult run = run_in(dir, "dem", {".", "--scene", "s.pov"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(dir.read("dem/s.pov").find("#declare TerrainCellX = 12.5; "), std::string::npos);
  EXPECT_NE(dir.read("dem/s.pov").find("#declare TerrainCellY = 12.5; "), std::string::npos);

  ::remove(dir.file("dem/7018IREF.DDF").c_str());
  ::remove(dir.file("dem/7018CATD.DDF").c_str());
  run = run_in(dir, "dem", {"7018LDEF.DDF", "7018CEL0.DDF", "q.tga", "--scene", "t.pov"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::string scene = dir.read("dem/t.pov");
  EXPECT_NE(scene.find("#declare TerrainCellX = 30; "), std::string::npos) << scene;
  EXPECT_NE(scene.find("#declare TerrainRows = 6; "), std::string::npos);
  EXPECT_NE(scene.find("#declare TerrainCols = 7; "), std::string::npos);
  EXPECT_NE(scene.find("// The quad of q.tga "), std::string::npos);
}

// The raster definition's spatial address names the centre of the
// north-west cell, or its top-left corner where the ldef's INTR says TL:
// the scene places the quad by the centre of its cells either way.
TEST(TransferScene, PlacedByTheCentresOfItsCells) {
  for (const char* point : {"CE", "TL"}) {
    SCOPED_TRACE(point);
    TempDir dir;
    const bool corner = std::string(point) == "TL";
    sdts::Place place;
    place.easting = corner ? 412335 : 412350;
    place.northing = corner ? 4187445 : 4187430;
    const sdts::Grid grid = sdts::synthetic_terrain(6, 7, 4);
    dir.make_folder("dem");
    ASSERT_TRUE(sdts::write_placed_transfer(dir.file("dem/7018"), 6, 7,
                                            sdts::cel0_module(grid, sdts::Layout::own_leaders), 30,
                                            "METERS", place));
    sdts::LdefShape shape;
    shape.point = point;
    dir.write("dem/7018ldef.ddf", sdts::ldef_module(6, 7, shape));
    const RunResult run = run_in(dir, "dem", {".", "--scene", "s.pov"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const std::string scene = dir.read("dem/s.pov");
    EXPECT_NE(scene.find("#declare TerrainEasting = 412350.00;\n"), std::string::npos) << scene;
    // The south-west cell's centre, five rows of 30 m south of the north-west one's.
    EXPECT_NE(scene.find("#declare TerrainNorthing = 4187280.00;\n"), std::string::npos);
  }
}

}  // namespace
