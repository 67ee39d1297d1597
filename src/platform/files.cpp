// Binary files read in large blocks: opening, the byte and block reads of
// the modules and their failures; the folders of archives held in memory;
// what a name is and where an output of that name is written to.
// (output_files.cpp: the outputs.)
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kInputBufferSize = std::size_t(1) << 16;

// A file of a folder held in memory: its bytes, part of a buffer it shares.
struct HeldFile {
  std::shared_ptr<const std::string> buffer;
  std::string_view bytes;
};

// The folders held in memory, each a map of its files' names to their bytes.
using HeldFolder = std::map<std::string, HeldFile>;
std::map<std::string, HeldFolder> g_held_folders;

// A file of a folder held in memory, or null.
const HeldFile* held_file(const std::string& path) {
  const auto folder = g_held_folders.find(paths::folder_of(path));
  if (folder == g_held_folders.end())
    return nullptr;
  const auto file = folder->second.find(paths::name_of(path));
  return file == folder->second.end() ? nullptr : &file->second;
}

}  // namespace

void files::hold_folder(const std::string& folder,
                        std::vector<std::pair<std::string, std::string>> files) {
  HeldFolder& held = g_held_folders[folder];
  held.clear();
  for (auto& [name, bytes] : files) {
    auto buffer = std::make_shared<const std::string>(std::move(bytes));
    held[name] = {buffer, *buffer};
  }
}

void files::hold_folder(const std::string& folder, std::shared_ptr<const std::string> bytes,
                        std::vector<std::pair<std::string, std::string_view>> files) {
  HeldFolder& held = g_held_folders[folder];
  held.clear();
  for (const auto& [name, part] : files)
    held[name] = {bytes, part};
}

void files::let_go_folder(const std::string& folder) {
  g_held_folders.erase(folder);
}

bool files::is_held_folder(const std::string& folder) {
  return g_held_folders.count(folder) > 0;
}

files::Kind files::kind_of(const std::string& path) {
  if (g_held_folders.count(path))
    return Kind::folder;
  if (held_file(path))
    return Kind::regular;
  return file_system::kind_of(path.c_str());
}

std::vector<std::string> files::names_in(const std::string& folder) {
  std::vector<std::string> names;
  const auto held = g_held_folders.find(folder);
  if (held != g_held_folders.end()) {
    for (const auto& file : held->second)
      names.push_back(file.first);
  } else {
    names = file_system::entries(folder.c_str());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool files::read_whole(const std::string& path, std::size_t limit, std::string& bytes) {
  InputFile file;
  if (!file.open(path.c_str()) || file.size() < 0 || static_cast<std::size_t>(file.size()) > limit)
    return false;
  bytes.resize(static_cast<std::size_t>(file.size()));
  bytes.resize(file.read(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size()));
  return file.read_error() == 0;
}

bool files::make_folders(const std::string& path) {
  if (path.empty() || kind_of(path) == Kind::folder)
    return true;
  const std::string parent = paths::folder_of(path);
  if (parent != path && parent != "." && !make_folders(parent))
    return false;
  if (file_system::make_folder(path.c_str()))
    return true;
  if (errno == EEXIST && kind_of(path) != Kind::folder)
    errno = ENOTDIR;  // a file of that name is there
  return kind_of(path) == Kind::folder;
}

files::InputFile::~InputFile() {
  close();
}

bool files::InputFile::open(const char* name) {
  close();
  at_end_ = false;
  error_ = 0;
  if (!buffer_)
    buffer_.reset(new unsigned char[kInputBufferSize]);
  if (const HeldFile* held = held_file(name)) {
    memory_ = held->buffer;
    held_ = held->bytes;
    next_ = reinterpret_cast<const unsigned char*>(held_.data());
    end_ = next_ + held_.size();
    open_error_ = 0;
    return true;
  }
  fd_ = file_system::open_regular(name, size_);
  open_error_ = fd_ >= 0 ? 0 : errno;
  return fd_ >= 0;
}

long long files::InputFile::size() const {
  if (memory_)
    return static_cast<long long>(held_.size());
  return fd_ >= 0 ? size_ : -1;
}

bool files::InputFile::rewind() {
  at_end_ = false;
  error_ = 0;
  if (memory_) {
    next_ = reinterpret_cast<const unsigned char*>(held_.data());
    end_ = next_ + held_.size();
    return true;
  }
  if (fd_ >= 0 && buffer_at_ == 0) {
    next_ = buffer_.get();  // the reading goes on after the buffer, where it stopped
    return true;
  }
  if (fd_ >= 0 && file_system::rewind(fd_)) {
    next_ = end_ = nullptr;
    buffer_at_ = -1;
    return true;
  }
  close();
  return false;
}

void files::InputFile::close() {
  if (fd_ >= 0)
    file_system::close(fd_);
  fd_ = -1;
  memory_.reset();
  held_ = {};
  next_ = end_ = nullptr;
  size_ = buffer_at_ = -1;
}

int files::InputFile::refill() {
  while (fd_ >= 0 && !at_end_) {
    const long n = file_system::read(fd_, buffer_.get(), kInputBufferSize);
    if (n > 0) {
      buffer_at_ = buffer_at_ < 0 ? 0 : buffer_at_ + (end_ - buffer_.get());
      next_ = buffer_.get();
      end_ = next_ + n;
      return *next_++;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      error_ = errno;
    break;
  }
  at_end_ = true;
  return -1;
}

// A request of a page or more with nothing read ahead is read straight
// into the caller's memory: a file's opening looked at, or a file read
// whole, never fills (and faults in) the 64 KiB buffer for it.
std::size_t files::InputFile::read(unsigned char* into, std::size_t count) {
  constexpr std::size_t kStraight = 4096;
  std::size_t copied = 0;
  while (copied < count) {
    if (next_ == end_ && fd_ >= 0 && !at_end_ && count - copied >= kStraight) {
      const long n = file_system::read(fd_, into + copied, count - copied);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        if (n < 0)
          error_ = errno;
        at_end_ = true;
        break;
      }
      // The buffer now holds nothing, where the file goes on.
      buffer_at_ = (buffer_at_ < 0 ? 0 : buffer_at_ + (end_ - buffer_.get())) + n;
      next_ = end_ = buffer_.get();
      copied += static_cast<std::size_t>(n);
      continue;
    }
    if (next_ == end_) {
      const int first = refill();
      if (first < 0)
        break;
      into[copied++] = static_cast<unsigned char>(first);
      continue;
    }
    const std::size_t part = std::min<std::size_t>(count - copied, end_ - next_);
    std::memcpy(into + copied, next_, part);
    next_ += part;
    copied += part;
  }
  return copied;
}

std::string_view files::InputFile::read_ahead(std::size_t at_least) {
  at_least = std::min(at_least, kInputBufferSize);
  while (fd_ >= 0 && !at_end_ && static_cast<std::size_t>(end_ - next_) < at_least) {
    // What is left moves to the front of the buffer and more is read after
    // it. The end of the file found here is found again by the next read.
    unsigned char* const front = buffer_.get();
    const std::size_t kept = static_cast<std::size_t>(end_ - next_);
    if (kept > 0)
      std::memmove(front, next_, kept);
    buffer_at_ = buffer_at_ < 0 ? 0 : buffer_at_ + (next_ - front);
    next_ = front;
    end_ = front + kept;
    const long n = file_system::read(fd_, front + kept, kInputBufferSize - kept);
    if (n > 0)
      end_ += n;
    else if (!(n < 0 && errno == EINTR))
      break;
  }
  return std::string_view(reinterpret_cast<const char*>(next_),
                          static_cast<std::size_t>(end_ - next_));
}

bool files::same_file(const char* a, const char* b) {
  return file_system::same_file(a, b);
}

files::Identity files::identity_of(const std::string& path) {
  file_system::Identity found;
  Identity identity;
  if (file_system::identity(path.c_str(), found)) {
    identity.there = true;
    identity.regular = found.regular;
    identity.volume = found.volume;
    identity.index = found.index;
  }
  return identity;
}

bool files::same_path(const char* a, const char* b) {
  if (same_file(a, b))
    return true;
  const std::string first = a, second = b;
  const std::string folder = absolute_folder(first);
  return !folder.empty() && folder == absolute_folder(second) &&
         paths::same_name(paths::name_of(first), paths::name_of(second));
}

std::string files::link_end(const std::string& path) {
  return file_system::link_end(path.c_str());
}

std::string files::written_to(const std::string& path) {
  const std::string file = link_end(path);
  const std::string folder = absolute_folder(file);
  return folder.empty() ? "" : paths::in_folder(folder, paths::name_of(file));
}

std::string files::absolute_folder(const std::string& path) {
  const std::string folder = paths::folder_part(path);
  return file_system::real_folder(folder.empty() ? "." : folder.c_str());
}

std::string files::open_failure(int error) {
  switch (error) {
  case ENOENT:
    return "no such file";
  case EISDIR:
    return "a directory, not a file";
  case ESPIPE:
    return "a pipe or a socket, not a file";
  case ENODEV:
    return "a device, not a file";
  case EACCES:
    return "permission denied";
  default:
    return std::strerror(error);
  }
}
