// Files read and written through the platform's own descriptors: an input
// rewound gives its bytes from the first again, whether its buffer still
// holds them or they must be read again; a replaced output keeps the
// permissions of the file it replaces.
#include <gtest/gtest.h>

#include <string>

#include "case_names.h"
#include "platform/files.h"
#include "test_support.h"

#ifndef _WIN32
#include <filesystem>
#include <sys/stat.h>
#endif

using namespace testing_support;

namespace {

// `count` bytes that differ from block to block of the input's buffer.
std::string numbered_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t k = 0; k < count; ++k)
    bytes[k] = static_cast<char>((k * 7 + k / 65536 * 13) & 0xFF);
  return bytes;
}

struct RewindCase : NamedCase {
  std::size_t size;    // the file's bytes
  std::size_t taken;   // read before the rewind
  std::size_t peeked;  // then looked at ahead (0: not)
};

class RewoundInput : public ::testing::TestWithParam<RewindCase> {};

// Whatever was read or looked at before, the file is read whole from its
// first byte after the rewind, to its end and no further.
TEST_P(RewoundInput, GivesTheWholeFileFromItsFirstByte) {
  const RewindCase& c = GetParam();
  TempDir dir;
  const std::string bytes = numbered_bytes(c.size);
  dir.write("input", bytes);
  files::InputFile file;
  ASSERT_TRUE(file.open(dir.file("input").c_str()));
  EXPECT_EQ(file.size(), static_cast<long long>(c.size));
  std::string taken(c.taken, '\0');
  ASSERT_EQ(file.read(reinterpret_cast<unsigned char*>(&taken[0]), c.taken), c.taken);
  EXPECT_EQ(taken, bytes.substr(0, c.taken));
  if (c.peeked > 0) {
    EXPECT_EQ(file.peek(c.peeked).substr(0, 8), bytes.substr(c.taken, 8));
  }
  ASSERT_TRUE(file.rewind());
  std::string again(c.size + 10, '\0');
  again.resize(file.read(reinterpret_cast<unsigned char*>(&again[0]), again.size()));
  EXPECT_EQ(again.size(), c.size);
  EXPECT_TRUE(again == bytes) << "the bytes after the rewind differ";
  EXPECT_EQ(file.get(), -1);
  EXPECT_TRUE(file.at_end());
  EXPECT_EQ(file.size(), static_cast<long long>(c.size));
}

const RewindCase kRewindCases[] = {
    {{"a small file before any read"}, 100, 0, 0},
    {{"a small file read part way"}, 100, 40, 0},
    {{"a small file read to its end"}, 100, 100, 0},
    {{"a large file in its first block"}, 200000, 10, 0},
    {{"a large file at the end of its first block"}, 200000, 65536, 0},
    {{"a large file in its second block"}, 200000, 70000, 0},
    {{"a large file read to its end"}, 200000, 200000, 0},
    {{"a large file looked at ahead past its first block"}, 200000, 60000, 20000},
    {{"a large file looked at ahead within its first block"}, 200000, 0, 1000},
    {{"a large file read a page straight then looked at ahead"}, 200000, 4096, 100},
};
INSTANTIATE_TEST_SUITE_P(Table, RewoundInput, ::testing::ValuesIn(kRewindCases), CaseName());

#ifndef _WIN32
// The permissions of POSIX files.

int permissions_of(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

void write_output(const std::string& path, const std::string& bytes) {
  files::OutputFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  file.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  ASSERT_TRUE(file.close());
}

// An output that replaces a file has that file's permissions, also through
// a link (whose own are not the file's); a new one a new file's.
TEST(ReplacedOutput, HasThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  dir.write("plain", "earlier");
  ASSERT_EQ(::chmod(dir.file("plain").c_str(), 0640), 0);
  dir.write("linked", "earlier");
  ASSERT_EQ(::chmod(dir.file("linked").c_str(), 0604), 0);
  std::filesystem::create_symlink("linked", dir.file("link"));
  const mode_t mask = ::umask(0);
  ::umask(mask);

  write_output(dir.file("plain"), "new plain");
  write_output(dir.file("link"), "new linked");
  write_output(dir.file("new"), "new file");

  EXPECT_EQ(permissions_of(dir.file("plain")), 0640);
  EXPECT_EQ(dir.read("plain"), "new plain");
  EXPECT_EQ(permissions_of(dir.file("linked")), 0604);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
  EXPECT_EQ(dir.read("linked"), "new linked");
  EXPECT_EQ(permissions_of(dir.file("new")), static_cast<int>(0666 & ~mask));
}
#endif

}  // namespace
