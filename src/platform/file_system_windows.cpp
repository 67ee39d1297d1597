// Files on Windows: handles of CreateFileW, named in UTF-16, turned into
// the C runtime's descriptors in binary mode (no CR LF in place of a line
// break, no end of file at a 0x1A byte); the volume serial number and file
// index to tell one file from another; MoveFileExW to put an output in
// place; a console control handler for Ctrl-C and Ctrl-Break.
#include "platform/file_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <windows.h>

#include "platform/paths.h"
#include "platform/windows_text.h"

namespace {

using windows_text::wide;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether a folder above `path` is a file: then the path leads through a
// file, which POSIX tells apart from a missing one (ENOTDIR).
bool through_a_file(const std::string& path) {
  for (std::string above = paths::folder_of(path); above != "." && !above.empty();) {
    const DWORD attributes = GetFileAttributesW(wide(above.c_str()).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
      return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::string next = paths::folder_of(above);
    if (next == above)
      break;
    above = next;
  }
  return false;
}

// errno for the last error of a call on `path`, told as POSIX would tell
// it: a name too long for the system, a path through a file.
int fail_with_last_error(const char* path = nullptr) {
  const DWORD error = GetLastError();
  errno = windows_text::errno_of(error);
  const bool missing =
      error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME || error == ERROR_FILE_NOT_FOUND;
  if (path && missing && wide(path).size() >= MAX_PATH)
    errno = ENAMETOOLONG;
  else if (path && missing && through_a_file(path))
    errno = ENOTDIR;
  return -1;
}

// The C runtime's descriptor for an open handle, which it then owns.
int descriptor_of(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

DWORD attributes_of(const char* path) {
  return GetFileAttributesW(wide(path).c_str());
}

// A handle that only names the file or folder (no reading, no writing), to
// ask about it.
HANDLE handle_naming(const char* path) {
  return CreateFileW(wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The full name of what an open handle names, links followed, without the
// `\\?\` the system puts first.
std::string final_name(HANDLE handle) {
  wchar_t name[32768];
  const DWORD length = GetFinalPathNameByHandleW(handle, name, sizeof name / sizeof *name,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= sizeof name / sizeof *name)
    return "";
  std::wstring full(name, length);
  if (full.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    full = L"\\\\" + full.substr(8);
  else if (full.compare(0, 4, L"\\\\?\\") == 0)
    full = full.substr(4);
  return windows_text::utf8(full.c_str());
}

}  // namespace

int file_system::open_regular(const char* name, long long& size) {
  const DWORD attributes = attributes_of(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return -1;
  }
  HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return fail_with_last_error(name);
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK) {
    // NUL and CON are devices; a named pipe is a pipe.
    CloseHandle(file);
    errno = type == FILE_TYPE_CHAR ? ENODEV : ESPIPE;
    return -1;
  }
  LARGE_INTEGER bytes;
  size = GetFileSizeEx(file, &bytes) ? static_cast<long long>(bytes.QuadPart) : -1;
  return descriptor_of(file, _O_RDONLY);
}

int file_system::open_in_place(const char* name) {
  HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? fail_with_last_error(name) : descriptor_of(file, _O_WRONLY);
}

long file_system::read(int fd, unsigned char* into, std::size_t count) {
  return _read(fd, into, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}

long file_system::write(int fd, const unsigned char* from, std::size_t count) {
  return _write(fd, from, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}

int file_system::close(int fd) {
  return _close(fd);
}

bool file_system::rewind(int fd) {
  return _lseeki64(fd, 0, SEEK_SET) == 0;
}

// A device (NUL, CON, COM1, in any folder and with any extension) has
// attributes as a file has: its handle tells it apart.
files::Kind file_system::kind_of(const char* path) {
  const DWORD attributes = attributes_of(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return files::Kind::none;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return files::Kind::folder;
  HANDLE handle = handle_naming(path);
  if (handle == INVALID_HANDLE_VALUE)
    return files::Kind::regular;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_DISK ? files::Kind::regular : files::Kind::other;
}

file_system::Look file_system::look(const char* path) {
  Look found;
  found.kind = kind_of(path);
  return found;
}

bool file_system::can_write(const char* path) {
  const DWORD attributes = attributes_of(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return fail_with_last_error(path) == 0;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return false;
  }
  return true;
}

std::vector<std::string> file_system::entries(const char* folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  // `C:` is the current folder of drive C, `C:\` its root: neither takes a
  // separator before the pattern.
  const std::string name = folder;
  const bool ends_in_separator = !name.empty() && paths::last_separator(name) == name.size() - 1;
  const std::wstring pattern = wide(folder) + (ends_in_separator ? L"*" : L"\\*");
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  // The search is closed also when memory for the names runs out.
  const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> closing(search, FindClose);
  do
    names.push_back(windows_text::utf8(found.cFileName));
  while (FindNextFileW(search, &found));
  return names;
}

bool file_system::make_folder(const char* path) {
  return CreateDirectoryW(wide(path).c_str(), nullptr) || fail_with_last_error(path) == 0;
}

std::string file_system::file_linked(const char* name) {
  HANDLE file = handle_naming(name);
  if (file == INVALID_HANDLE_VALUE)
    return name;
  const std::string full = final_name(file);
  CloseHandle(file);
  return full.empty() ? name : full;
}

// Symbolic links are made on Windows by administrators and developers
// only: one that leads to a file gives that file; a dangling one is not
// followed, and the output takes the link's own name, as MoveFileEx
// replaces the link.
std::string file_system::link_end(const char* name) {
  return file_linked(name);
}

std::string file_system::real_folder(const char* folder) {
  const DWORD attributes = attributes_of(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return "";
  HANDLE handle = handle_naming(folder);
  if (handle == INVALID_HANDLE_VALUE)
    return "";
  std::string full = final_name(handle);
  CloseHandle(handle);
  // A root keeps its separator (C:\); any other folder ends without one.
  if (full.size() > 3 && (full.back() == '\\' || full.back() == '/'))
    full.pop_back();
  return full;
}

// The temporary file is shared for deletion, so that Ctrl-C's handler can
// remove it while it is still open.
int file_system::create_unique(char* name_template, int /* permissions */) {
  static unsigned long long state =
      GetTickCount64() ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ull);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  char* const letters = name_template + std::char_traits<char>::length(name_template) - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (int k = 0; k < 6; ++k) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      letters[k] = kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    HANDLE file =
        CreateFileW(wide(name_template).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
      return descriptor_of(file, _O_WRONLY);
    if (GetLastError() != ERROR_FILE_EXISTS)
      return fail_with_last_error(name_template);
  }
  errno = EEXIST;
  return -1;
}

// A file cannot be replaced while it is open, even for a moment (another
// run checking it is not one of its modules, a viewer): the replacement is
// tried again for about a second before it counts as failed.
bool file_system::replace(const char* from, const char* to) {
  const std::wstring source = wide(from), target = wide(to);
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
      return true;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!held || attempt == 40) {
      errno = windows_text::errno_of(error);
      return false;
    }
    Sleep(static_cast<DWORD>(5 + attempt));
  }
}

void file_system::remove(const char* name) {
  DeleteFileW(wide(name).c_str());
}

// create_unique finds a free name; the link takes it once the empty file is
// gone, and a name taken meanwhile by another process is tried again. FAT
// volumes have no hard links. The names are made wide before the first try,
// the six letters put into the wide one for each: nothing is allocated
// between the making of an empty file and its removal.
bool file_system::second_name(const char* name, char* name_template) {
  const std::size_t length = std::char_traits<char>::length(name_template);
  const std::wstring existing = wide(name);
  std::wstring link = wide(name_template);
  if (length < 6 || link.size() < 6)
    return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::memcpy(name_template + length - 6, "XXXXXX", 6);
    const int fd = file_system::create_unique(name_template, -1);
    if (fd < 0)
      return false;
    file_system::close(fd);
    for (std::size_t k = 0; k < 6; ++k)
      link[link.size() - 6 + k] = static_cast<wchar_t>(name_template[length - 6 + k]);
    if (!DeleteFileW(link.c_str()))
      return false;
    if (CreateHardLinkW(link.c_str(), existing.c_str(), nullptr))
      return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) {
      errno = windows_text::errno_of(GetLastError());
      return false;
    }
  }
  return false;
}

namespace {

// The volume and the index of the file on it: one file whatever its name.
bool identity_of(const char* path, BY_HANDLE_FILE_INFORMATION& identity) {
  HANDLE handle = handle_naming(path);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  const bool told = GetFileInformationByHandle(handle, &identity);
  CloseHandle(handle);
  return told;
}

}  // namespace

bool file_system::identity(const char* path, Identity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!identity_of(path, information))
    return false;
  identity.regular = !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  identity.volume = information.dwVolumeSerialNumber;
  identity.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                   information.nFileIndexLow;
  return true;
}

bool file_system::same_file(const char* a, const char* b) {
  Identity first, second;
  return identity(a, first) && identity(b, second) && first.regular &&
         first.volume == second.volume && first.index == second.index;
}

namespace {

void (*g_cleanup)() = nullptr;
std::atomic<bool> g_holding{false};

// Called on a thread of its own when the console's Ctrl-C, Ctrl-Break or
// close ends the process; returning FALSE lets the system's handler end it
// as it would have (exit status 0xC000013A). While the ending is held, it
// waits for the release.
BOOL WINAPI clean_up_and_end(DWORD) {
  while (g_holding.load())
    Sleep(1);
  g_cleanup();
  return FALSE;
}

}  // namespace

void file_system::on_ending_signals(void (*cleanup)()) {
  g_cleanup = cleanup;
  SetConsoleCtrlHandler(clean_up_and_end, TRUE);
}

void file_system::hold_ending_signals() {
  g_holding.store(true);
}

void file_system::release_ending_signals() {
  g_holding.store(false);
}
