// The operating system's side of the files (files.h): descriptors opened,
// read, written and closed, what a name is, folders, and the temporary files
// the outputs are written to. Names are UTF-8 on every platform; a failure
// leaves its errno value in errno. One implementation a platform:
// file_system_posix.cpp, file_system_windows.cpp.
#ifndef KALVERON_FILE_SYSTEM_H
#define KALVERON_FILE_SYSTEM_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

namespace file_system {

// Opens an existing regular file for binary reading, its size (-1 when it
// cannot be told) in `size`; -1 when it cannot be, with errno EISDIR for a
// directory, ENODEV for a device, ESPIPE for a FIFO, a pipe or a socket.
int open_regular(const char* name, long long& size);

// Opens an existing device or FIFO for writing, in place.
int open_in_place(const char* name);

// Up to `count` bytes: the number moved, 0 at the end of a file, -1 on a
// failure (EINTR: try again).
long read(int fd, unsigned char* into, std::size_t count);
long write(int fd, const unsigned char* from, std::size_t count);
int close(int fd);
bool rewind(int fd);  // back to the first byte; false when it cannot be

files::Kind kind_of(const char* path);
// What a name is, in one look: its kind through any link and, on POSIX,
// the permissions of the file it names (-1 where they do not count or
// there is none).
struct Look {
  files::Kind kind = files::Kind::none;
  int permissions = -1;
};
Look look(const char* path);
bool can_write(const char* path);                      // an existing file
std::vector<std::string> entries(const char* folder);  // unsorted; none when unreadable
bool make_folder(const char* path);

// The file a name leads to through links, named in full; the name itself
// when that cannot be told.
std::string file_linked(const char* name);
// Where a chain of links that starts at `name` ends, dangling or not: the
// name the last link holds, joined to the folder of that link; `name`
// itself when it is no link. A chain that comes back to a link already
// passed ends at that link. (On Windows, a dangling link is not followed.)
std::string link_end(const char* name);
// The full name of an existing folder, without a separator at its end but
// for a root; "" when it is not one.
std::string real_folder(const char* folder);

// A new file for writing, named `name_template` with its last six
// characters ("XXXXXX") replaced so that no other file has the name; given
// `permissions` (those of the file it is to replace, as look() gives them),
// or a new file's when -1.
int create_unique(char* name_template, int permissions);
// Puts the file `from` in the place of `to` in one step.
bool replace(const char* from, const char* to);
// Gives the existing file `name` a second name (a hard link), `name_template`
// with its last six characters ("XXXXXX") replaced so that no other file has
// the name; false where the file system has no such links.
bool second_name(const char* name, char* name_template);
// Removes a file. Safe in a handler of an ending signal.
void remove(const char* name);

// What a name names on disk, one file whatever its name (another path, a
// link, another case): the device and inode, or the volume and file
// index; false when nothing is there.
struct Identity {
  bool regular = false;  // a regular file (not a folder, a device, ...)
  unsigned long long volume = 0, index = 0;
};
bool identity(const char* path, Identity& identity);

// Whether two names name one regular file.
bool same_file(const char* a, const char* b);

// Has `cleanup` called when Ctrl-C, Ctrl-Break or a signal sent to end the
// process is about to end it; the process then ends as it would have. A
// signal the process was started to ignore stays ignored. A file grown past
// the process's size limit (POSIX's SIGXFSZ) then fails its write instead.
void on_ending_signals(void (*cleanup)());

// While held, an ending signal (or Ctrl-C) waits, and ends the process once
// released: the files a run puts in place together take their names under
// it, so that an ending leaves every one of them or none.
void hold_ending_signals();
void release_ending_signals();

}  // namespace file_system

#endif
