// Binary files read and written in large blocks: opening, the byte and block
// reads of the modules, the block writes of the image, and their failures;
// outputs written to a temporary file and renamed into place when whole,
// removed on an ending signal; the folders of archives held in memory.
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kInputBufferSize = std::size_t(1) << 16;
constexpr std::size_t kOutputBufferSize = files::OutputFile::buffer_size;

// Opening with O_NONBLOCK keeps a FIFO from blocking the open; everything
// but a regular file is refused below (a device such as /dev/zero would
// never end), and a regular file goes back to blocking reads. A refused open
// leaves its reason in errno: EISDIR for a directory, ENODEV for a device,
// ESPIPE for a FIFO or a socket.
int open_readable(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return -1;
  struct stat status;
  int refused = 0;
  if (fstat(fd, &status) != 0)
    refused = errno;
  else if (S_ISDIR(status.st_mode))
    refused = EISDIR;
  else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
    refused = ENODEV;
  else if (!S_ISREG(status.st_mode))
    refused = ESPIPE;
  int flags = refused ? -1 : fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    if (!refused)
      refused = errno;
    ::close(fd);
    errno = refused;
    return -1;
  }
  return fd;
}

// The folders held in memory, each a map of its files' names to their bytes.
using HeldFolder = std::map<std::string, std::shared_ptr<const std::string>>;
std::map<std::string, HeldFolder> g_held_folders;

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The bytes of a file of a folder held in memory, or null.
std::shared_ptr<const std::string> held_file(const std::string& path) {
  const auto folder = g_held_folders.find(parent_of(path));
  if (folder == g_held_folders.end())
    return nullptr;
  const auto file = folder->second.find(path.substr(path.find_last_of('/') + 1));
  return file == folder->second.end() ? nullptr : file->second;
}

}  // namespace

void files::hold_folder(const std::string& folder,
                        std::vector<std::pair<std::string, std::string>> files) {
  HeldFolder& held = g_held_folders[folder];
  held.clear();
  for (auto& [name, bytes] : files)
    held[name] = std::make_shared<const std::string>(std::move(bytes));
}

void files::let_go_folder(const std::string& folder) {
  g_held_folders.erase(folder);
}

files::Kind files::kind_of(const std::string& path) {
  if (g_held_folders.count(path))
    return Kind::folder;
  if (held_file(path))
    return Kind::regular;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0)
    return Kind::none;
  return S_ISREG(status.st_mode)   ? Kind::regular
         : S_ISDIR(status.st_mode) ? Kind::folder
                                   : Kind::other;
}

std::vector<std::string> files::names_in(const std::string& folder) {
  std::vector<std::string> names;
  const auto held = g_held_folders.find(folder);
  if (held != g_held_folders.end()) {
    for (const auto& file : held->second)
      names.push_back(file.first);
  } else if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      names.push_back(entry->d_name);
    ::closedir(dir);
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
  const std::string parent = parent_of(path);
  if (parent != path && parent != "." && !make_folders(parent))
    return false;
  if (::mkdir(path.c_str(), 0777) == 0)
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
    buffer_.reset(new (std::nothrow) unsigned char[kInputBufferSize]);
  open_error_ = ENOMEM;
  if (!buffer_)
    return false;
  if ((memory_ = held_file(name))) {
    next_ = reinterpret_cast<const unsigned char*>(memory_->data());
    end_ = next_ + memory_->size();
    open_error_ = 0;
    return true;
  }
  fd_ = open_readable(name);
  open_error_ = fd_ >= 0 ? 0 : errno;
  return fd_ >= 0;
}

long long files::InputFile::size() const {
  if (memory_)
    return static_cast<long long>(memory_->size());
  struct stat status;
  return fd_ >= 0 && fstat(fd_, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

void files::InputFile::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  memory_.reset();
  next_ = end_ = nullptr;
}

int files::InputFile::refill() {
  while (fd_ >= 0 && !at_end_) {
    ssize_t n = ::read(fd_, buffer_.get(), kInputBufferSize);
    if (n > 0) {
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

std::size_t files::InputFile::read(unsigned char* into, std::size_t count) {
  std::size_t copied = 0;
  while (copied < count) {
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

std::string_view files::InputFile::peek(std::size_t at_least) {
  at_least = std::min(at_least, kInputBufferSize);
  while (fd_ >= 0 && !at_end_ && static_cast<std::size_t>(end_ - next_) < at_least) {
    // What is left moves to the front of the buffer and more is read after
    // it. The end of the file found here is found again by the next read.
    unsigned char* const front = buffer_.get();
    const std::size_t kept = static_cast<std::size_t>(end_ - next_);
    if (kept > 0)
      std::memmove(front, next_, kept);
    next_ = front;
    end_ = front + kept;
    const ssize_t n = ::read(fd_, front + kept, kInputBufferSize - kept);
    if (n > 0)
      end_ += n;
    else if (!(n < 0 && errno == EINTR))
      break;
  }
  return std::string_view(reinterpret_cast<const char*>(next_),
                          static_cast<std::size_t>(end_ - next_));
}

// ---------------------------------------------------------------------------
// Outputs written whole or not at all
// ---------------------------------------------------------------------------

namespace {

// The temporary files being written, for the signal handler to remove. A
// run writes at most a few outputs at a time; the names are fixed buffers,
// so that the handler touches no allocator.
constexpr int kMostTemporaries = 8;
char g_temporaries[kMostTemporaries][PATH_MAX];
volatile std::sig_atomic_t g_temporary_used[kMostTemporaries];

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void remove_temporaries_and_end(int signal_number) {
  for (int k = 0; k < kMostTemporaries; ++k)
    if (g_temporary_used[k])
      ::unlink(g_temporaries[k]);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void install_removal_on_signals() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  for (int signal_number : kEndingSignals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
      continue;  // a signal the run was started to ignore stays ignored
    struct sigaction removal {};
    removal.sa_handler = remove_temporaries_and_end;
    sigemptyset(&removal.sa_mask);
    sigaction(signal_number, &removal, nullptr);
  }
}

// Takes a slot for `path`; -1 when all are taken or the path is too long.
int register_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX)
    return -1;
  for (int k = 0; k < kMostTemporaries; ++k) {
    if (!g_temporary_used[k]) {
      std::memcpy(g_temporaries[k], path.c_str(), path.size() + 1);
      g_temporary_used[k] = 1;
      return k;
    }
  }
  return -1;
}

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string name_part(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// The permissions a new file gets: 0666 less the process's umask, which can
// only be read by setting it.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

files::OutputFile::~OutputFile() {
  discard();
}

// An existing regular file is replaced by a temporary file written beside
// it and renamed over it when whole; so is a new one. The name is checked
// as writing it in place would check it: a directory, a file that cannot be
// written or a folder that does not exist is refused with that errno. A
// name that is not a regular file (a device, a FIFO) is written in place;
// a folder that takes no new file refuses the output.
bool files::OutputFile::open(const char* name) {
  discard();
  error_ = 0;
  if (!buffer_)
    buffer_.reset(new (std::nothrow) unsigned char[kOutputBufferSize]);
  open_error_ = ENOMEM;
  if (!buffer_)
    return false;
  next_ = buffer_.get();
  end_ = next_ + kOutputBufferSize;

  struct stat status;
  const bool exists = ::stat(name, &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    open_error_ = EISDIR;
    return false;
  }
  if (exists && ::access(name, W_OK) != 0) {
    open_error_ = errno;
    return false;
  }
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or a FIFO is written in place: there is nothing to replace.
    fd_ = ::open(name, O_WRONLY | O_CLOEXEC);
    open_error_ = fd_ >= 0 ? 0 : errno;
    return fd_ >= 0;
  }
  // A name that is a link to a file is written through: the file it names
  // is the one replaced.
  char resolved[PATH_MAX];
  target_ = exists && ::realpath(name, resolved) ? resolved : name;
  slot_ = register_temporary(folder_part(target_) + ".kalveron-XXXXXX");
  if (slot_ < 0) {
    open_error_ = ENAMETOOLONG;
    target_.clear();
    return false;
  }
  install_removal_on_signals();
  fd_ = ::mkstemp(g_temporaries[slot_]);
  if (fd_ < 0) {
    open_error_ = errno;  // the folder takes no new file: the output is refused
    g_temporary_used[slot_] = 0;
    slot_ = -1;
    target_.clear();
    return false;
  }
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  ::fchmod(fd_, exists ? status.st_mode & 07777 : new_file_mode());
  open_error_ = 0;
  return true;
}

void files::OutputFile::discard() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  if (slot_ >= 0) {
    ::unlink(g_temporaries[slot_]);
    g_temporary_used[slot_] = 0;
    slot_ = -1;
  }
  target_.clear();
}

void files::OutputFile::flush_buffer() {
  if (!buffer_) {
    // Never opened: like any write to a closed stream, the bytes go nowhere.
    static unsigned char nowhere[64];
    next_ = nowhere;
    end_ = nowhere + sizeof nowhere;
    return;
  }
  write_all(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
  next_ = buffer_.get();
}

// After a failure the rest is dropped: what was written stays as written.
void files::OutputFile::write_all(const unsigned char* from, std::size_t count) {
  const unsigned char* const end = from + count;
  while (fd_ >= 0 && error_ == 0 && from < end) {
    ssize_t n = ::write(fd_, from, static_cast<std::size_t>(end - from));
    if (n > 0)
      from += n;
    else if (n < 0 && errno != EINTR)
      error_ = errno;
    else if (n == 0)
      error_ = EIO;
  }
}

void files::OutputFile::write(const unsigned char* bytes, std::size_t count) {
  if (count >= kOutputBufferSize && buffer_) {
    // A block as large as the buffer goes to the file as it is, after what
    // is buffered.
    flush_buffer();
    write_all(bytes, count);
    return;
  }
  while (count > 0) {
    if (next_ == end_)
      flush_buffer();
    const std::size_t part = std::min<std::size_t>(count, end_ - next_);
    std::memcpy(next_, bytes, part);
    next_ += part;
    bytes += part;
    count -= part;
  }
}

bool files::OutputFile::close() {
  if (fd_ >= 0) {
    flush_buffer();
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR)
      error_ = errno;
    fd_ = -1;
  }
  if (slot_ >= 0) {
    // Whole: it takes the place of the file of its name in one step. Not
    // whole: it goes, and the file of its name stays as it was.
    if (error_ == 0 && ::rename(g_temporaries[slot_], target_.c_str()) != 0)
      error_ = errno;
    if (error_ != 0)
      ::unlink(g_temporaries[slot_]);
    g_temporary_used[slot_] = 0;
    slot_ = -1;
  }
  target_.clear();
  return error_ == 0;
}

bool files::same_file(const char* a, const char* b) {
  struct stat first, second;
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && S_ISREG(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool files::same_path(const char* a, const char* b) {
  if (same_file(a, b))
    return true;
  const std::string first = a, second = b;
  const std::string folder = absolute_folder(first);
  return !folder.empty() && folder == absolute_folder(second) &&
         name_part(first) == name_part(second);
}

std::string files::absolute_folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  char resolved[PATH_MAX];
  return ::realpath(folder.c_str(), resolved) ? resolved : "";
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
