// Files on POSIX systems: descriptors of open(2), stat(2) for what a name
// is, mkostemp(3) for the temporary outputs and rename(2) to put them in
// place, sigaction(2) for the signals that end the process.
#include "platform/file_system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Opening with O_NONBLOCK keeps a FIFO from blocking the open; everything
// but a regular file is refused below (a device such as /dev/zero would
// never end), and a regular file goes back to blocking reads: its status
// flags set to none, which leaves its access mode as it was opened.
int file_system::open_regular(const char* name, long long& size) {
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
  if (refused || fcntl(fd, F_SETFL, 0) < 0) {
    if (!refused)
      refused = errno;
    ::close(fd);
    errno = refused;
    return -1;
  }
  size = static_cast<long long>(status.st_size);
  return fd;
}

int file_system::open_in_place(const char* name) {
  return ::open(name, O_WRONLY | O_CLOEXEC);
}

long file_system::read(int fd, unsigned char* into, std::size_t count) {
  return static_cast<long>(::read(fd, into, count));
}

long file_system::write(int fd, const unsigned char* from, std::size_t count) {
  return static_cast<long>(::write(fd, from, count));
}

int file_system::close(int fd) {
  return ::close(fd);
}

bool file_system::rewind(int fd) {
  return ::lseek(fd, 0, SEEK_SET) == 0;
}

files::Kind file_system::kind_of(const char* path) {
  struct stat status;
  if (::stat(path, &status) != 0)
    return files::Kind::none;
  return S_ISREG(status.st_mode)   ? files::Kind::regular
         : S_ISDIR(status.st_mode) ? files::Kind::folder
                                   : files::Kind::other;
}

file_system::Look file_system::look(const char* path) {
  struct stat status;
  Look found;
  if (::stat(path, &status) != 0)
    return found;  // nothing there, or a dangling link
  found.kind = S_ISREG(status.st_mode)   ? files::Kind::regular
               : S_ISDIR(status.st_mode) ? files::Kind::folder
                                         : files::Kind::other;
  found.permissions = static_cast<int>(status.st_mode & 07777);
  return found;
}

bool file_system::can_write(const char* path) {
  return ::access(path, W_OK) == 0;
}

// The folder is closed also when memory for the names runs out.
std::vector<std::string> file_system::entries(const char* folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder), ::closedir);
  if (dir)
    while (const dirent* entry = ::readdir(dir.get()))
      names.push_back(entry->d_name);
  return names;
}

bool file_system::make_folder(const char* path) {
  return ::mkdir(path, 0777) == 0;
}

std::string file_system::file_linked(const char* name) {
  char resolved[PATH_MAX];
  return ::realpath(name, resolved) ? resolved : name;
}

std::string file_system::link_end(const char* name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {  // the system's own limit on a chain
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      break;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0)
      break;
    const std::string linked(target, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    path = linked[0] == '/' || slash == std::string::npos ? linked
                                                          : path.substr(0, slash + 1) + linked;
  }
  return path;
}

std::string file_system::real_folder(const char* folder) {
  char resolved[PATH_MAX];
  return ::realpath(folder, resolved) ? resolved : "";
}

namespace {

// The permissions a new file gets: 0666 less the process's umask, which can
// only be read by setting it.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int file_system::create_unique(char* name_template, int permissions) {
  const mode_t mode = permissions >= 0 ? static_cast<mode_t>(permissions) : new_file_mode();
  const int fd = ::mkostemp(name_template, O_CLOEXEC);
  if (fd < 0)
    return -1;
  ::fchmod(fd, mode);
  return fd;
}

bool file_system::replace(const char* from, const char* to) {
  return ::rename(from, to) == 0;
}

void file_system::remove(const char* name) {
  ::unlink(name);
}

// mkstemp finds a free name; the link takes it once the empty file is gone,
// and a name taken meanwhile by another process is tried again. Nothing is
// allocated: the six characters are put back for each try.
bool file_system::second_name(const char* name, char* name_template) {
  char* const letters = name_template + std::char_traits<char>::length(name_template) - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::memcpy(letters, "XXXXXX", 6);
    const int fd = ::mkstemp(name_template);
    if (fd < 0)
      return false;
    ::close(fd);
    ::unlink(name_template);
    if (::link(name, name_template) == 0)
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

bool file_system::identity(const char* path, Identity& identity) {
  struct stat status;
  if (::stat(path, &status) != 0)
    return false;
  identity.regular = S_ISREG(status.st_mode);
  identity.volume = static_cast<unsigned long long>(status.st_dev);
  identity.index = static_cast<unsigned long long>(status.st_ino);
  return true;
}

bool file_system::same_file(const char* a, const char* b) {
  Identity first, second;
  return identity(a, first) && identity(b, second) && first.regular &&
         first.volume == second.volume && first.index == second.index;
}

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
void (*g_cleanup)() = nullptr;

extern "C" void clean_up_and_end(int signal_number) {
  g_cleanup();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

namespace {

sigset_t g_before_holding;

}  // namespace

void file_system::hold_ending_signals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal_number : kEndingSignals)
    sigaddset(&ending, signal_number);
  sigprocmask(SIG_BLOCK, &ending, &g_before_holding);
}

void file_system::release_ending_signals() {
  sigprocmask(SIG_SETMASK, &g_before_holding, nullptr);
}

void file_system::on_ending_signals(void (*cleanup)()) {
  g_cleanup = cleanup;
  // A write past the process's limit on the size of a file fails (EFBIG)
  // and is reported as any failed write is, instead of ending the process
  // with its temporary file left behind.
  ::signal(SIGXFSZ, SIG_IGN);
  for (int signal_number : kEndingSignals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
      continue;  // a signal the run was started to ignore stays ignored
    struct sigaction removal {};
    removal.sa_handler = clean_up_and_end;
    sigemptyset(&removal.sa_mask);
    sigaction(signal_number, &removal, nullptr);
  }
}
