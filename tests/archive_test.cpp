// Transfers as they were shipped, tar archives gzipped or not, and batches
// of transfers into one folder: the image from an archive is the image of
// the same transfer unpacked, whatever form of tar wrote it and however deep
// its folder, a damaged archive is named with what is wrong and writes
// nothing, and no two transfers of a batch share an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "extensions/archive.h"
#include "platform/files.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Members read as parts of an archive's bytes, as strings of their own.
std::vector<std::pair<std::string, std::string>>
owned(const std::vector<std::pair<std::string, std::string_view>>& members) {
  // The views in MEMBERS point into the archive's buffer. The copies take the bytes along, so that
  // the result no longer depends on that buffer and can be compared with the expected pairs of
  // strings, which are of another type than pairs with a view.
  std::vector<std::pair<std::string, std::string>> copies;
  for (const auto& [name, bytes] : members)
    copies.emplace_back(name, std::string(bytes));
  return copies;
}

// The seed picks the terrain, and an odd one also sets the last argument. The tests build the
// archive and the expected image from separate calls with one seed, so equal seeds have to give
// equal grids.
sdts::Grid grid_of(unsigned seed) {
  return sdts::quad_terrain(24, 18, seed, seed % 2 == 1);
}

// The modules of the transfer PREFIX of a grid, as files of an archive:
// names in `upper` case or lower, with a catalog or without.
std::vector<sdts::TarMember> transfer_members(const sdts::Grid& grid, const std::string& prefix,
                                              bool upper, bool catalog,
                                              const std::string& folder = "") {
  // Builds a module's file name: "7018" and "ldef" give "7018ldef.ddf", or "7018LDEF.DDF" in upper
  // case. The folder stays outside, so its letters keep their case. The cast to unsigned char is
  // needed because toupper is undefined for a negative char.
  auto named = [&](const std::string& kind) {
    std::string name = prefix + kind + ".ddf";
    if (upper)
      for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  // The order is relied on below: one case replaces members[1], the cel0, and the scene test
  // replaces the bytes of members[2], the iref.
  std::vector<sdts::TarMember> members = {
      {folder + named("ldef"), sdts::ldef_module(grid.rows, grid.cols)},
      {folder + named("cel0"), sdts::cel0_module(grid, sdts::Layout::reused_leader)},
      {folder + named("iref"), sdts::iref_module(30, 30)},
  };
  // The catalog goes last, so the indexes of the other three hold with or without it. It lists the
  // modules by bare file name, without the folder, even when the members themselves lie in one.
  if (catalog)
    members.push_back({folder + named("catd"),
                       sdts::catalog_module({{"CATD", "Catalog/Directory", named("catd")},
                                             {"IREF", "Internal Spatial Reference", named("iref")},
                                             {"LDEF", "Layer Definition", named("ldef")},
                                             {"CEL0", "Cell Values", named("cel0")}})});
  return members;
}

// A folder path too long for a header's fields, with letters beyond ASCII:
// GNU's long-name records or pax's extended headers carry it.
std::string deep_folder() {
  // The path is 232 bytes, 244 with a module's name. The ustar form splits a path at a slash into
  // at most 155 bytes of prefix and 100 of name. Here the 100 letters r fit neither side: behind
  // the slash they make a name of 118 bytes, before it a prefix of 225. The literal is broken
  // after \x9C because the "be" that follows would be read as more hex digits of the escape.
  return "downloads/" + std::string(90, 'q') +
         "/H\xC3\xB6henmodelle-\xC3\x9C"
         "bersicht/" +
         std::string(100, 'r') + "/7018/";
}

// One too long for the name field alone, which a slash splits into the
// ustar form's prefix and name.
std::string prefixed_folder() {
  // This is 151 bytes, 163 with a module's name such as 7018LDEF.DDF, so more than the 100 of the
  // name field. Split before the 60 letters r, it leaves 84 bytes for the prefix and 78 for the
  // name, and both fit.
  return "downloads/H\xC3\xB6henmodelle-" + std::string(60, 'q') + "/" + std::string(60, 'r') +
         "/7018/";
}

// The expected image, made from the ldef and cel0 modules alone. The layout has to be the one
// transfer_members() uses, so that both ways read the same cel0 bytes.
std::string image_of(const sdts::Grid& grid) {
  return dialogue_image(sdts::ldef_module(grid.rows, grid.cols),
                        sdts::cel0_module(grid, sdts::Layout::reused_leader));
}

// One archive and what the program must make of it. The archive is given as a function, so it is
// built when its test runs and not when the table is set up.
struct ArchiveCase : NamedCase {
  std::function<std::string()> bytes;  // the archive
  std::string file;                    // its name
  std::string err;                     // "": the image is the unpacked transfer's
};

class Archive : public ::testing::TestWithParam<ArchiveCase> {};

// Runs the program on the one archive in a fresh folder and looks for the image under the
// archive's stem. An empty err in the case selects the checks for success, any other text those
// for a refusal.
TEST_P(Archive, IsReadAsTheTransferUnpackedOrNamedWithWhatIsWrong) {
  const ArchiveCase& c = GetParam();
  TempDir dir;
  dir.write(c.file, c.bytes());
  const RunResult run = run_process(dir.path(), {KALVERON_EXE, c.file}, "", 30000);
  const std::string image = archive::stem(c.file) + ".tga";
  // The image is compared with that of grid_of(1), so a case that is to succeed must be built from
  // seed 1. Standard error has to stay empty as well: a warning would fail the case.
  if (c.err.empty()) {
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read(image), image_of(grid_of(1)));
  } else {
    // A refusal is one exact line on standard error, with nothing on standard output. The image
    // must not exist at all, not even as a part written before the damage was met.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "kalveron: " + c.err + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(dir.exists(image));
  }
}

// Takes the members by value, so a braced list can be passed directly, as the case without a
// transfer does.
std::string gzip_of(std::vector<sdts::TarMember> members,
                    sdts::TarFormat format = sdts::TarFormat::ustar) {
  return sdts::gzipped(sdts::tar_archive(members, format));
}

// The cases up to the gzip of a large and a small member succeed and differ in how the same
// modules are packed. From the missing closing blocks on, each one breaks a single thing and gives
// the message for it, which starts with the archive's name.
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
        ArchiveCase{{"gnu tar of a folder path too long for the header"},
                    [] {
                      // In the GNU form the long path travels in a record of its own ahead of the
                      // member, so the modules are found only if that record is read.
                      return gzip_of(
                          transfer_members(grid_of(1), "7018", true, true, deep_folder()),
                          sdts::TarFormat::gnu);
                    },
                    "q.tgz",
                    ""},
        ArchiveCase{{"pax tar of a folder path too long for the header"},
                    [] {
                      // The same folder in the pax form, with lower case names and no gzip around
                      // the tar, so the path has to come from the extended headers.
                      return sdts::tar_archive(
                          transfer_members(grid_of(1), "7018", false, true, deep_folder()),
                          sdts::TarFormat::pax);
                    },
                    "q.tar",
                    ""},
        ArchiveCase{{"ustar of a folder path in the prefix"},
                    [] {
                      // The default ustar form has no record for a long path: the reader has to
                      // deal with a name spread over the header's prefix and name fields.
                      return gzip_of(
                          transfer_members(grid_of(1), "7018", true, true, prefixed_folder()));
                    },
                    "q.tar.gz",
                    ""},
        ArchiveCase{{"gzip of two members"},
                    [] {
                      // Gzip allows several members one after another, and their contents join.
                      // The cut at 1000 is no multiple of 512, so it falls inside a tar block, and
                      // a reader that stops after the first member has no whole archive.
                      const std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      return sdts::gzipped(tar.substr(0, 1000)) + sdts::gzipped(tar.substr(1000));
                    },
                    "q.tgz",
                    ""},
        // The trailer gives the size of the last member alone: 100 bytes of
        // what inflates to some 30 KB.
        ArchiveCase{{"gzip of a large member and a small one"},
                    [] {
                      const std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      // The last 100 bytes belong to the zero blocks that close the tar, so the
                      // modules are in the first member. A buffer sized from the trailer would
                      // have room for 100 bytes and no more.
                      return sdts::gzipped(tar.substr(0, tar.size() - 100)) +
                             sdts::gzipped(tar.substr(tar.size() - 100));
                    },
                    "q.tgz",
                    ""},
        ArchiveCase{{"without its closing blocks"},
                    [] {
                      const std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      // A tar ends with two zero blocks of 512 bytes. Without these 1024 bytes
                      // each member is still whole, yet the archive is refused, since nothing
                      // shows that no further member was lost.
                      return tar.substr(0, tar.size() - 1024);
                    },
                    "q.tar",
                    "q.tar: the archive ends early (without its closing blocks)"},
        ArchiveCase{{"two transfers"},
                    [] {
                      std::vector<sdts::TarMember> members =
                          transfer_members(grid_of(1), "7018", true, true);
                      // The second transfer has another prefix, so no two names clash and the
                      // refusal is about the choice between them. The message lists 4010 before
                      // 7018 although 7018 comes first in the archive.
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
                      // The archive itself is sound; what it lacks is a module, so the message
                      // names both kinds of file that would have done.
                      return gzip_of({{"README", "a transfer was meant to be here\n"}});
                    },
                    "q.tgz",
                    "q.tgz: holds no ????LDEF.DDF module, nor a catalog module ????CATD.DDF"},
        ArchiveCase{{"corrupt"},
                    [] {
                      std::string bytes = gzip_of(transfer_members(grid_of(1), "7018", true, true));
                      // Flips bits in 40 bytes from a third of the way in, past the gzip header,
                      // so the file is still taken for gzip and the fault shows up in the
                      // compressed data. XOR with a value other than zero changes each of these
                      // bytes.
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
                      // Half of the stream is missing, the trailer included. What is left is
                      // undamaged, so this has to be told apart from corrupt data.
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
                      // Keeps the 512 bytes of the first header and 100 bytes of its data. The
                      // header gives a size larger than what follows it, which must be noticed
                      // before the data is taken.
                      return tar.substr(0, 512 + 100);
                    },
                    "q.tar",
                    "q.tar: a member larger than the archive holds (it ends early)"},
        ArchiveCase{{"a damaged header"},
                    [] {
                      std::string tar =
                          sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
                      // Byte 130 lies in the size field of the first header, bytes 124 to 135,
                      // which holds octal digits. A 9 is not one, and the header's checksum no
                      // longer fits either. The message gives the place of the header, byte 0, and
                      // not that of the changed digit.
                      tar[130] = '9';
                      return tar;
                    },
                    "q.tar",
                    "q.tar: a damaged tar header at byte 0"},
        ArchiveCase{{"the cel0 a link"},
                    [] {
                      std::vector<sdts::TarMember> members =
                          transfer_members(grid_of(1), "7018", true, true);
                      // Type '2' is a symbolic link. It is no regular file, so the archive counts
                      // as having no cel0 even though a member bears that name. Following the link
                      // to /dev/zero would give data without end. As the catalog still lists the
                      // module, the message starts from the catalog.
                      members[1] = {"7018CEL0.DDF", "", '2', "/dev/zero"};
                      return gzip_of(members);
                    },
                    "q.tgz",
                    "q.tgz/7018CATD.DDF: names 7018CEL0.DDF for the CEL0 module, which is not in "
                    "q.tgz"}),
    CaseName());

// --- Records ahead of a member ----------------------------------------------

// A GNU long-name record of the path, with its NUL, for the next member.
sdts::TarMember long_name(const std::string& path) {
  // Type 'L' marks the record, and its data is the path, which replaces the name in the header of
  // the member behind it. The cases call that member "junk" or the like to show that its own name
  // is not used.
  return {"././@LongLink", path + '\0', 'L'};
}

// A POSIX extended header of the records as they stand, for the next member
// ('x') or for all ('g').
sdts::TarMember extended(const std::string& records, char kind = 'x') {
  // A record starts with its whole length, counting the number itself, the blank and the line end:
  // "25 path=dem/7018CEL0.DDF\n" is 2 + 1 + 5 + 16 + 1 = 25 bytes. The records are passed on
  // unchecked, so that a case can give a wrong length.
  return {"PaxHeaders/x", records, kind};
}

// Members to be written as a tar, and what reading it must give. The expected names are bare file
// names: a member dem/7018LDEF.DDF is listed as 7018LDEF.DDF. When err is not empty, the files are
// not compared.
struct RecordCase : NamedCase {
  std::vector<sdts::TarMember> members;  // the archive, in the ustar form
  std::size_t cut;                       // the archive cut to this many bytes; 0: whole
  std::vector<std::pair<std::string, std::string>> files;  // the files read
  std::string err;                                         // or why it is refused
};

class TarRecords : public ::testing::TestWithParam<RecordCase> {};

// Calls the reader directly, without gzip and without a process, so the message is the bare
// reason, with neither the program's name nor the archive's in front.
TEST_P(TarRecords, NameTheirMemberOrAreRefusedWithWhy) {
  const RecordCase& c = GetParam();
  std::string tar = sdts::tar_archive(c.members);
  if (c.cut != 0)
    tar.resize(c.cut);
  // Bytes of their own allocation, so that a read past them is one past
  // the memory the sanitizers watch.
  const std::vector<char> bytes(tar.begin(), tar.end());
  // The views filled in here point into `bytes`, which therefore has to live until the comparison
  // at the end.
  std::vector<std::pair<std::string, std::string_view>> files;
  std::string why;
  EXPECT_EQ(archive::regular_members(std::string_view(bytes.data(), bytes.size()), files, why),
            c.err.empty());
  // Checked on success too: a reader that succeeds must leave the reason empty.
  EXPECT_EQ(why, c.err);
  if (c.err.empty()) {
    EXPECT_EQ(owned(files), c.files);
  }
}

// 205 bytes, of which one folder name takes 200. No split at a slash makes that fit a header's
// name or prefix field, so a path below it has to come from a long-name record.
const std::string kDeep = "dem/" + std::string(200, 'd') + "/";

// Offsets in the messages are those of the record's header. A member of 4 bytes takes one block of
// 512 for its header and one for its data, so a record behind it is at byte 1024. A long name goes
// to the next member even if that is a folder, and is then used up. A path in an extended header
// wins over a long name. A size there wins over the header's: with "9 size=3", "abcdefgh" is read
// as "abc".
INSTANTIATE_TEST_SUITE_P(
    Table, TarRecords,
    ::testing::Values(
        RecordCase{{"a long name without its nul"},
                   {{"././@LongLink", "dem/7018LDEF.DDF", 'L'}, {"junk", "ldef"}},
                   0,
                   {{"7018LDEF.DDF", "ldef"}},
                   ""},
        RecordCase{{"a long name past the end"},
                   {long_name(kDeep + "7018LDEF.DDF"), {"junk", "ldef"}},
                   512 + 100,
                   {},
                   "a member larger than the archive holds (it ends early)"},
        RecordCase{{"a long name of no member"},
                   {{"dem/7018CEL0.DDF", "cel0"}, long_name(kDeep + "7018LDEF.DDF")},
                   0,
                   {},
                   "a long name at byte 1024 belongs to no member"},
        RecordCase{
            {"a long name taken by a folder"},
            {long_name(kDeep + "7018LDEF.DDF"), {"junk", "", '5'}, {"dem/7018CEL0.DDF", "cel0"}},
            0,
            {{"7018CEL0.DDF", "cel0"}},
            ""},
        RecordCase{{"a long link name and its link passed over"},
                   {{"././@LongLink", "/dev/" + std::string(200, 'z') + '\0', 'K'},
                    {"dem/7018CEL0.DDF", "", '2', "/dev/zz"},
                    {"dem/7018LDEF.DDF", "ldef"}},
                   0,
                   {{"7018LDEF.DDF", "ldef"}},
                   ""},
        RecordCase{{"two files of one long name"},
                   {long_name(kDeep + "7018CEL0.DDF"),
                    {"one", "1"},
                    long_name("other/" + kDeep + "7018CEL0.DDF"),
                    {"two", "2"}},
                   0,
                   {},
                   "two members named 7018CEL0.DDF"},
        RecordCase{{"an extended header path over a long name"},
                   {long_name(kDeep + "7018LDEF.DDF"),
                    extended("20 mtime=1700000000\n25 path=dem/7018CEL0.DDF\n"),
                    {"junk", "cel0"}},
                   0,
                   {{"7018CEL0.DDF", "cel0"}},
                   ""},
        RecordCase{{"an extended header size"},
                   {extended("9 size=3\n"), {"dem/7018CEL0.DDF", "abcdefgh"}},
                   0,
                   {{"7018CEL0.DDF", "abc"}},
                   ""},
        RecordCase{{"an extended header size past the end"},
                   {extended("20 size=99999999999\n"), {"dem/7018CEL0.DDF", "cel0"}},
                   0,
                   {},
                   "a member larger than the archive holds (it ends early)"},
        RecordCase{{"an extended header size of too many digits"},
                   {extended("32 size=99999999999999999999999\n"), {"dem/7018CEL0.DDF", "cel0"}},
                   0,
                   {},
                   "a damaged extended header at byte 0"},
        RecordCase{{"an extended header record past its end"},
                   {extended("99 path=dem/7018CEL0.DDF\n"), {"junk", "cel0"}},
                   0,
                   {},
                   "a damaged extended header at byte 0"},
        RecordCase{{"an extended header record a digit past the end of the archive"},
                   {extended("9 p=\n")},
                   512 + 5,
                   {},
                   "a damaged extended header at byte 0"},
        RecordCase{{"an extended header record without its line end"},
                   {extended("25 path=dem/7018CEL0.DDFF"), {"junk", "cel0"}},
                   0,
                   {},
                   "a damaged extended header at byte 0"},
        RecordCase{{"an extended header record without an equals sign"},
                   {{"dem/7018LDEF.DDF", "ldef"}, extended("9 length\n"), {"junk", "cel0"}},
                   0,
                   {},
                   "a damaged extended header at byte 1024"},
        RecordCase{{"an extended header of no member"},
                   {extended("25 path=dem/7018CEL0.DDF\n")},
                   0,
                   {},
                   "an extended header at byte 0 belongs to no member"},
        RecordCase{{"a global header passed over"},
                   {extended("25 path=dem/7018CEL0.DDF\n", 'g'), {"dem/7018LDEF.DDF", "ldef"}},
                   0,
                   {{"7018LDEF.DDF", "ldef"}},
                   ""}),
    CaseName());

#ifndef _WIN32
// GNU tar's own archives, in each of its forms (--format=), of a transfer
// in a deep folder: the modules of the archive the tests write of the
// transfer at the top. Left out of the Windows build, whose tests run
// without a tar command.
class SystemTar : public ::testing::TestWithParam<std::string> {};

TEST_P(SystemTar, ArchiveOfADeepFolderHoldsTheModules) {
  // Without a tar command the test is reported as skipped and not as failed, since it depends on
  // the machine.
  const std::string tar = program_on_path("tar");
  if (tar.empty())
    GTEST_SKIP() << "no tar command on PATH";
  // The ustar form cannot hold the deep folder's path, so tar would refuse it. That form gets the
  // folder that splits into prefix and name.
  const std::string folder = GetParam() == "ustar" ? prefixed_folder() : deep_folder();
  TempDir dir;
  ASSERT_TRUE(dir.make_folder(folder));
  for (const sdts::TarMember& m : transfer_members(grid_of(1), "7018", true, true, folder))
    dir.write(m.path, m.bytes);
  // Tar is given the top folder, so the archive also has entries for the folders themselves, and
  // the reader has to pass over these.
  const RunResult run =
      run_process(dir.path(), {tar, "--format=" + GetParam(), "-cf", "q.tar", "downloads"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Both lists hold views, into `made` and `ours` below. Those are named variables so that the
  // bytes last until the comparison.
  std::vector<std::pair<std::string, std::string_view>> files, expected;
  std::string why;
  const std::string made = dir.read("q.tar");
  // The reference has its modules at the top and the other archive has them deep in a folder. The
  // lists can still be equal because the reader gives bare file names.
  const std::string ours = sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
  EXPECT_TRUE(archive::regular_members(made, files, why)) << why;
  ASSERT_TRUE(archive::regular_members(ours, expected, why));
  // Tar stores files in the order it finds them in the folder, which need not be the order of
  // transfer_members(), so both lists are sorted first.
  std::sort(files.begin(), files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

// The value is passed to tar as its --format and also serves as the test's name, so a new form
// must consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Forms, SystemTar, ::testing::Values("gnu", "posix", "ustar"),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                           return test.param;
                         });
#endif

// The archive's spatial reference reaches the scene.
TEST(Archive, GivesTheSceneItsCellSize) {
  TempDir dir;
  std::vector<sdts::TarMember> members = transfer_members(grid_of(1), "7018", true, true);
  // Replaces the cell size of 30 that transfer_members() writes. A scene that fell back on 30 or
  // ignored the iref would fail the search below.
  members[2].bytes = sdts::iref_module(12.5, 12.5);
  dir.write("q.tgz", gzip_of(members));
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--scene", "q.pov", "q.tgz"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // The semicolon and blank belong to the text searched for: without them a size such as 12.53
  // would match too.
  EXPECT_NE(dir.read("q.pov").find("#declare TerrainCellX = 12.5; "), std::string::npos);
}

// --- Batches -------------------------------------------------------------------

// Three downloads of transfers that share the prefix 7018, and a folder.
void write_downloads(const TempDir& dir) {
  dir.make_folder("dems");
  // Transfer k is the terrain of seed k in the archive 110783k, so an image mixed up with
  // another's shows. As the modules in these archives have the same names, an image named after
  // the modules would be overwritten by the next.
  for (unsigned k = 1; k <= 3; ++k)
    dir.write("dems/110783" + std::to_string(k) + ".DEM.SDTS.TAR.GZ",
              gzip_of(transfer_members(grid_of(k), "7018", true, true)));
  dir.make_folder("dems/4010");
  // The fourth transfer, of seed 4, is left unpacked with lower case names, so a batch can mix
  // archives and folders.
  for (const sdts::TarMember& m : transfer_members(grid_of(4), "4010", false, true))
    dir.write("dems/4010/" + m.path, m.bytes);
}

TEST(Batch, GivesEachTransferItsOwnImageAndScene) {
  TempDir dir;
  write_downloads(dir);
  // Here --scene is followed by the first transfer, which must still be converted and not be taken
  // for the name of a scene file, as q.pov is in the test above. The output folder has two levels
  // and is not made beforehand.
  const RunResult run = run_process(dir.path(),
                                    {KALVERON_EXE, "--output-dir", "land/scapes", "--scene",
                                     "dems/1107831.DEM.SDTS.TAR.GZ", "dems/1107832.DEM.SDTS.TAR.GZ",
                                     "dems/1107833.DEM.SDTS.TAR.GZ", "dems/4010"},
                                    "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The names come from the archives: 1107831.DEM.SDTS.TAR.GZ gives 1107831.tga, 1107831.pov and
  // 1107831-surface.tga. Standard output has a line that pairs the transfer, as it was given, with
  // its image.
  for (unsigned k = 1; k <= 3; ++k) {
    const std::string name = "land/scapes/110783" + std::to_string(k);
    EXPECT_EQ(dir.read(name + ".tga"), image_of(grid_of(k))) << name;
    EXPECT_TRUE(dir.exists(name + ".pov"));
    EXPECT_TRUE(dir.exists(name + "-surface.tga"));
    EXPECT_NE(
        run.out.find("dems/110783" + std::to_string(k) + ".DEM.SDTS.TAR.GZ: " + name + ".tga\n"),
        std::string::npos);
  }
  // A folder gives its own name to the image, without the path in front of it.
  EXPECT_EQ(dir.read("land/scapes/4010.tga"), image_of(grid_of(4)));
  EXPECT_NE(run.out.rfind("4 images written, 0 transfers failed\n"), std::string::npos) << run.out;
}

// A transfer whose name holds letters beyond ASCII gets its image of that
// name, and a scene beside it in the letters POV-Ray reads, said in a note.
TEST(Batch, NamesAScenePovRayReadsBesideAnImageOfOtherLetters) {
  TempDir dir;
  // The first letter is two bytes in UTF-8, and each becomes an underscore in the scene's name,
  // hence "__ster" with two of them.
  const std::string folder = "\xC3\x98ster";  // Øster
  ASSERT_TRUE(dir.make_folder(folder));
  for (const sdts::TarMember& member : transfer_members(grid_of(2), "7018", false, true))
    dir.write(folder + "/" + member.path, member.bytes);
  const RunResult run =
      run_process(dir.path(), {KALVERON_EXE, "--output-dir", "out", "--scene", folder}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // The note goes to standard error although the run succeeds with status 0, so this output alone
  // is no sign of failure.
  EXPECT_EQ(run.err, "kalveron: " + folder +
                         ": its scene is out/__ster.pov, in the letters "
                         "POV-Ray reads\n");
  EXPECT_EQ(dir.read("out/" + folder + ".tga"), image_of(grid_of(2)));
  // The files that go with the scene take its changed name, while the image checked above keeps
  // the folder's own.
  for (const char* file : {"out/__ster.pov", "out/__ster-surface.tga", "out/__ster-mask.pgm"})
    EXPECT_TRUE(dir.exists(file)) << file;
}

// A pattern the shell did not expand (quoted, or from a script) stands for
// the files it matches, as the Windows build's own do: each download its
// image, in the order of their names.
TEST(Batch, ExpandsAPatternLeftUnexpanded) {
  TempDir dir;
  write_downloads(dir);
  // The pattern is an argument like the others here, so the program has to expand it. It matches
  // the three archives but not the folder dems/4010, which is why the summary counts 3.
  const RunResult run = run_process(
      dir.path(), {KALVERON_EXE, "--output-dir", "out", "dems/*.DEM.SDTS.TAR.GZ"}, "", 30000);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (unsigned k = 1; k <= 3; ++k)
    EXPECT_EQ(dir.read("out/110783" + std::to_string(k) + ".tga"), image_of(grid_of(k))) << k;
  EXPECT_NE(run.out.find("dems/1107831.DEM.SDTS.TAR.GZ: out/1107831.tga\n"), std::string::npos);
  // The first and the last archive are enough to show that the matches are taken in the order of
  // their names.
  EXPECT_LT(run.out.find("dems/1107831.DEM"), run.out.find("dems/1107833.DEM"));
  EXPECT_NE(run.out.rfind("3 images written, 0 transfers failed\n"), std::string::npos) << run.out;
}

TEST(Batch, ConvertsTheOthersWhenOneFailsOrWouldShareAnImage) {
  TempDir dir;
  write_downloads(dir);
  dir.write("dems/broken.tgz", "not an archive");
  // Five arguments, of which two succeed: a broken archive, a good one, a pattern without a match,
  // a folder, and the catalog in that same folder. The catalog's image would again be
  // out/4010.tga.
  const RunResult run = run_process(dir.path(),
                                    {KALVERON_EXE, "--output-dir", "out", "dems/broken.tgz",
                                     "dems/1107831.DEM.SDTS.TAR.GZ", "dems/*.zip", "dems/4010",
                                     "dems/4010/4010catd.ddf"},
                                    "", 30000);
  // One failure is enough for status 1, even though images were written.
  EXPECT_EQ(run.exit_status, 1);
  // The messages come in the order of the arguments. Of two transfers with one image name the
  // earlier keeps it, and the later is refused instead of overwriting it.
  EXPECT_EQ(run.err, "kalveron: dems/broken.tgz: not a gzip file\n"
                     "kalveron: dems/*.zip: no file matches the pattern\n"
                     "kalveron: dems/4010/4010catd.ddf: its image out/4010.tga is another "
                     "transfer's of this command; it is not converted\n");
  EXPECT_EQ(dir.read("out/1107831.tga"), image_of(grid_of(1)));
  EXPECT_EQ(dir.read("out/4010.tga"), image_of(grid_of(4)));
  EXPECT_FALSE(dir.exists("out/broken.tga"));
  // Only the transfers converted are named with an image.
  EXPECT_NE(run.out.find("dems/1107831.DEM.SDTS.TAR.GZ: out/1107831.tga\n"), std::string::npos);
  EXPECT_NE(run.out.find("dems/4010: out/4010.tga\n"), std::string::npos);
  // None of these words occurs in the lines of the two good transfers or in the summary, so
  // finding one would mean that a failed transfer was listed.
  for (const char* failed : {"broken", "zip", "catd"})
    EXPECT_EQ(run.out.find(failed), std::string::npos) << run.out;
  EXPECT_NE(run.out.rfind("2 images written, 3 transfers failed\n"), std::string::npos) << run.out;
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
  // Both processes are started before either is waited for, so that their runs can overlap.
  // Neither finds the folder "out" ready made, and both must cope if the other makes it first.
  const pid_t first = start_process(dir.path(), command);
  const pid_t second = start_process(dir.path(), command);
  EXPECT_EQ(wait_for_exit(first), 0);
  EXPECT_EQ(wait_for_exit(second), 0);
  // Both runs write the same bytes to the same names, so it does not matter which one finishes
  // last, as long as no image is a mixture or cut short.
  for (unsigned k = 1; k <= 3; ++k)
    EXPECT_EQ(dir.read("out/110783" + std::to_string(k) + ".tga"), image_of(grid_of(k)));
}

// Files held as parts of one buffer read as exactly their parts, by their
// size, a whole read and a read again from the start.
TEST(HeldFolder, FilesThatArePartsOfOneBufferReadAsTheirParts) {
  // The parts are views into this string, so they are valid for as long as the string exists. The
  // buffer is handed over together with them.
  const auto buffer = std::make_shared<const std::string>("firstMIDDLElast");
  const std::string_view all = *buffer;
  // The parts touch: bytes 0 to 4, 5 to 10, and 11 to the end. Reading one byte too far in "a" or
  // "b" would bring in a letter of the next part, and the capitals make that easy to see.
  files::hold_folder("held.tgz", buffer,
                     {{"a", all.substr(0, 5)}, {"b", all.substr(5, 6)}, {"c", all.substr(11)}});
  for (const auto& [name, part] : std::vector<std::pair<std::string, std::string>>{
           {"a", "first"}, {"b", "MIDDLE"}, {"c", "last"}}) {
    const std::string path = "held.tgz/" + name;
    std::string bytes;
    EXPECT_TRUE(files::read_whole(path, 100, bytes)) << name;
    EXPECT_EQ(bytes, part);
    files::InputFile file;
    ASSERT_TRUE(file.open(path.c_str())) << name;
    EXPECT_EQ(file.size(), static_cast<long long>(part.size()));
    std::string read;
    // get() gives a negative value at the end. The result is kept in an int, so a byte of 0xFF
    // would not be taken for the end.
    for (int c; (c = file.get()) >= 0;)
      read += static_cast<char>(c);
    // Rewinding happens after the end was reached, so it has to clear that state and go back to
    // the start of the part, not of the buffer.
    ASSERT_TRUE(file.rewind());
    std::string again;
    for (int c; (c = file.get()) >= 0;)
      again += static_cast<char>(c);
    EXPECT_EQ(read, part);
    EXPECT_EQ(again, part);
  }
  // The folder is known by its name outside this test, so it is let go at the end, and the name
  // must then no longer count as held.
  files::let_go_folder("held.tgz");
  EXPECT_FALSE(files::is_held_folder("held.tgz"));
}

// A stream of N bytes inflates within a limit of N, and is refused within
// N - 1, one member or two.
TEST(Gunzip, InflatesToTheLimitAndNoFurther) {
  const std::string bytes = sdts::tar_archive(transfer_members(grid_of(1), "7018", true, true));
  // The second stream is cut at byte 700. Either of its members alone stays within N - 1, so it is
  // refused there only if the limit counts the sum of both.
  for (const std::string& gzip : {sdts::gzipped(bytes), sdts::gzipped(bytes.substr(0, 700)) +
                                                            sdts::gzipped(bytes.substr(700))}) {
    std::string out, why;
    EXPECT_TRUE(archive::gunzip(gzip, bytes.size(), out, why)) << why;
    // Compared with == inside EXPECT_TRUE, so that a failure does not print the whole archive.
    EXPECT_TRUE(out == bytes);
    EXPECT_FALSE(archive::gunzip(gzip, bytes.size() - 1, out, why));
    EXPECT_EQ(why, "it inflates to more than such an archive can hold");
    // The string still held the full output of the call before, so this shows that a refusal
    // empties it and leaves no partial data.
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
