// Transfers as they were shipped, tar archives gzipped or not, and batches
// of transfers into one folder: the image from an archive is the image of
// the same transfer unpacked, a damaged archive is named with what is wrong
// and writes nothing, and no two transfers of a batch share an image.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "archive.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

sdts::Grid grid_of(unsigned seed) {
  return sdts::quad_terrain(24, 18, seed, seed % 2 == 1);
}

// The modules of the transfer PREFIX of a grid, as files of an archive:
// names in `upper` case or lower, with a catalog or without.
std::vector<sdts::TarMember> transfer_members(const sdts::Grid& grid, const std::string& prefix,
                                              bool upper, bool catalog,
                                              const std::string& folder = "") {
  auto named = [&](const std::string& kind) {
    std::string name = prefix + kind + ".ddf";
    if (upper)
      for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  std::vector<sdts::TarMember> members = {
      {folder + named("ldef"), sdts::ldef_module(grid.rows, grid.cols)},
      {folder + named("cel0"), sdts::cel0_module(grid, sdts::Layout::reused_leader)},
      {folder + named("iref"), sdts::iref_module(30, 30)},
  };
  if (catalog)
    members.push_back({folder + named("catd"),
                       sdts::catalog_module({{"CATD", "Catalog/Directory", named("catd")},
                                             {"IREF", "Internal Spatial Reference", named("iref")},
                                             {"LDEF", "Layer Definition", named("ldef")},
                                             {"CEL0", "Cell Values", named("cel0")}})});
  return members;
}

std::string image_of(const sdts::Grid& grid) {
  return dialogue_image(sdts::ldef_module(grid.rows, grid.cols),
                        sdts::cel0_module(grid, sdts::Layout::reused_leader));
}

struct ArchiveCase : NamedCase {
  std::function<std::string()> bytes;  // the archive
  std::string file;                    // its name
  std::string err;                     // "": the image is the unpacked transfer's
};

class Archive : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(Archive, IsReadAsTheTransferUnpackedOrNamedWithWhatIsWrong) {
  const ArchiveCase& c = GetParam();
  TempDir dir;
  dir.write(c.file, c.bytes());
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, c.file}, "", 30000);
  const std::string image = archive::stem(c.file) + ".tga";
  if (c.err.empty()) {
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read(image), image_of(grid_of(1)));
  } else {
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "kalveron: " + c.err + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(dir.exists(image));
  }
}

std::string gzip_of(std::vector<sdts::TarMember> members) {
  return sdts::gzipped(sdts::tar_archive(members));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Archive,
    ::testing::Values(
        ArchiveCase{{"gzip tar with a catalog"},
                    [] { return gzip_of(transfer_members(grid_of(1), "7018", true, true)); },
                    "1107834.DEM.SDTS.TAR.GZ",
                    ""},
        ArchiveCase{
            {"plain tar"},
            [] { return sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true)); },
            "q.tar",
            ""},
        ArchiveCase{{"lower case names without a catalog"},
                    [] { return gzip_of(transfer_members(grid_of(1), "7018", false, false)); },
                    "q.tgz",
                    ""},
        ArchiveCase{
            {"upper case names in a folder of the archive"},
            [] { return gzip_of(transfer_members(grid_of(1), "7018", true, false, "dem/")); },
            "q.tar.gz",
            ""},
        ArchiveCase{{"gzip of two members"},
                    [] {
                      const std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      return sdts::gzipped(tar.substr(0, 1000)) + sdts::gzipped(tar.substr(1000));
                    },
                    "q.tgz",
                    ""},
        ArchiveCase{{"without its closing blocks"},
                    [] {
                      const std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      return tar.substr(0, tar.size() - 1024);
                    },
                    "q.tar",
                    "q.tar: the archive ends early (without its closing blocks)"},
        ArchiveCase{{"two transfers"},
                    [] {
                      std::vector<sdts::TarMember> members =
                          transfer_members(grid_of(1), "7018", true, true);
                      for (const sdts::TarMember& m :
                           transfer_members(grid_of(2), "4010", true, true))
                        members.push_back(m);
                      return gzip_of(members);
                    },
                    "q.tgz",
                    "q.tgz: holds more than one transfer (4010CATD.DDF, 7018CATD.DDF); name the "
                    "catalog module of one"},
        ArchiveCase{{"no transfer"},
                    [] {
                      return gzip_of({{"README", "a transfer was meant to be here\n"}});
                    },
                    "q.tgz",
                    "q.tgz: holds no ????LDEF.DDF module, nor a catalog module ????CATD.DDF"},
        ArchiveCase{{"corrupt"},
                    [] {
                      std::string bytes = gzip_of(transfer_members(grid_of(1), "7018", true, true));
                      for (std::size_t k = bytes.size() / 3; k < bytes.size() / 3 + 40; ++k)
                        bytes[k] = static_cast<char>(bytes[k] ^ 0x5A);
                      return bytes;
                    },
                    "q.tgz",
                    "q.tgz: corrupt gzip data"},
        ArchiveCase{{"truncated"},
                    [] {
                      const std::string bytes =
                          gzip_of(transfer_members(grid_of(1), "7018", true, true));
                      return bytes.substr(0, bytes.size() / 2);
                    },
                    "q.tgz",
                    "q.tgz: the gzip data ends early"},
        ArchiveCase{{"not gzip"},
                    [] { return std::string("a letter, not an archive\n"); },
                    "q.tar.gz",
                    "q.tar.gz: not a gzip file"},
        ArchiveCase{{"a member larger than the archive"},
                    [] {
                      const std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      return tar.substr(0, 512 + 100);
                    },
                    "q.tar",
                    "q.tar: a member larger than the archive holds (it ends early)"},
        ArchiveCase{{"a damaged header"},
                    [] {
                      std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      tar[130] = '9';
                      return tar;
                    },
                    "q.tar",
                    "q.tar: a damaged tar header at byte 0"},
        ArchiveCase{{"the cel0 a link"},
                    [] {
                      std::vector<sdts::TarMember> members =
                          transfer_members(grid_of(1), "7018", true, true);
                      members[1] = {"7018CEL0.DDF", "", '2', "/dev/zero"};
                      return gzip_of(members);
                    },
                    "q.tgz",
                    "q.tgz/7018CATD.DDF: names 7018CEL0.DDF for the CEL0 module, which is not in "
                    "q.tgz"}),
    CaseName());

// The archive's spatial reference reaches the scene.
TEST(Archive, GivesTheSceneItsCellSize) {
  TempDir dir;
  std::vector<sdts::TarMember> members = transfer_members(grid_of(1), "7018", true, true);
  members[2].bytes = sdts::iref_module(12.5, 12.5);
  dir.write("q.tgz", gzip_of(members));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--scene", "q.pov", "q.tgz"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(dir.read("q.pov").find("#declare TerrainCellX = 12.5; "), std::string::npos);
}

// --- Batches -------------------------------------------------------------------

// Three downloads of transfers that share the prefix 7018, and a folder.
void write_downloads(const TempDir& dir) {
  dir.make_folder("dems");
  for (unsigned k = 1; k <= 3; ++k)
    dir.write("dems/110783" + std::to_string(k) + ".DEM.SDTS.TAR.GZ",
              gzip_of(transfer_members(grid_of(k), "7018", true, true)));
  dir.make_folder("dems/4010");
  for (const sdts::TarMember& m : transfer_members(grid_of(4), "4010", false, true))
    dir.write("dems/4010/" + m.path, m.bytes);
}

TEST(Batch, GivesEachTransferItsOwnImageAndScene) {
  TempDir dir;
  write_downloads(dir);
  const RunResult run = run_process(dir.path(),
                                    {KALVERON_EXE, "--output-dir", "land/scapes", "--scene",
                                     "dems/1107831.DEM.SDTS.TAR.GZ", "dems/1107832.DEM.SDTS.TAR.GZ",
                                     "dems/1107833.DEM.SDTS.TAR.GZ", "dems/4010"},
                                    "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (unsigned k = 1; k <= 3; ++k) {
    const std::string name = "land/scapes/110783" + std::to_string(k);
    EXPECT_EQ(dir.read(name + ".tga"), image_of(grid_of(k))) << name;
    EXPECT_TRUE(dir.exists(name + ".pov"));
    EXPECT_TRUE(dir.exists(name + "-surface.tga"));
    EXPECT_NE(
        run.out.find("dems/110783" + std::to_string(k) + ".DEM.SDTS.TAR.GZ: " + name + ".tga\n"),
        std::string::npos);
  }
  EXPECT_EQ(dir.read("land/scapes/4010.tga"), image_of(grid_of(4)));
  EXPECT_NE(run.out.rfind("4 images written, 0 transfers failed\n"), std::string::npos) << run.out;
}

TEST(Batch, ConvertsTheOthersWhenOneFailsOrWouldShareAnImage) {
  TempDir dir;
  write_downloads(dir);
  dir.write("dems/broken.tgz", "not an archive");
  const RunResult run =
      run_process(dir.path(),
                  {KALVERON_EXE, "--output-dir", "out", "dems/broken.tgz",
                   "dems/1107831.DEM.SDTS.TAR.GZ", "dems/4010", "dems/4010/4010catd.ddf"},
                  "", 30000);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kalveron: dems/broken.tgz: not a gzip file\n"
                     "kalveron: dems/4010/4010catd.ddf: its image out/4010.tga is another "
                     "transfer's of this command; it is not converted\n");
  EXPECT_EQ(dir.read("out/1107831.tga"), image_of(grid_of(1)));
  EXPECT_EQ(dir.read("out/4010.tga"), image_of(grid_of(4)));
  EXPECT_FALSE(dir.exists("out/broken.tga"));
  EXPECT_NE(run.out.rfind("2 images written, 2 transfers failed\n"), std::string::npos) << run.out;
}

// The same batch run twice at once over one folder: every image whole.
TEST(Batch, RunTwiceAtOnceLeavesWholeImages) {
  TempDir dir;
  write_downloads(dir);
  const std::vector<std::string> command = {KALVERON_EXE,
                                            "--output-dir",
                                            "out",
                                            "dems/1107831.DEM.SDTS.TAR.GZ",
                                            "dems/1107832.DEM.SDTS.TAR.GZ",
                                            "dems/1107833.DEM.SDTS.TAR.GZ"};
  const pid_t first = start_process(dir.path(), command);
  const pid_t second = start_process(dir.path(), command);
  EXPECT_EQ(wait_for_exit(first), 0);
  EXPECT_EQ(wait_for_exit(second), 0);
  for (unsigned k = 1; k <= 3; ++k)
    EXPECT_EQ(dir.read("out/110783" + std::to_string(k) + ".tga"), image_of(grid_of(k)));
}

}  // namespace
