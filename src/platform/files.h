// Binary files read and written in large blocks through descriptors of our
// own: the modules read a byte or a block at a time, the image written a
// block at a time, every failure kept for the caller to report. The inputs,
// the folders held in memory and the names are in files.cpp; the outputs
// and their sets in output_files.cpp.
#ifndef KALVERON_FILES_H
#define KALVERON_FILES_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace files {

// A file opened for binary reading. Bytes come from a large buffer, so the
// per-byte call is a compare and a load; a read of a page or more with
// nothing read ahead goes straight into the caller's memory.
class InputFile {
public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing regular file that can be read: never a directory, a
  // device, a FIFO or a socket. Any earlier state is forgotten. Throws
  // std::bad_alloc when there is no memory for its buffer: a module not read
  // for want of memory is never taken for one that is not there.
  bool open(const char* name);
  void close();  // harmless when already closed
  // Back to the file's first byte, as if opened again (its first bytes
  // taken from the buffer where it still holds them); false (and closed)
  // when the file cannot go back.
  bool rewind();
  bool is_open() const { return fd_ >= 0 || memory_; }

  // The next byte, or -1 when there is none (end of file or a read error).
  int get() {
    if (next_ < end_)
      return *next_++;
    return refill();
  }

  // Up to count bytes into `into`; fewer only at the end of the file or on a
  // read error. Gives the number copied.
  std::size_t read(unsigned char* into, std::size_t count);

  // The bytes read ahead and not yet taken, all left to be taken: at least
  // `at_least` of them (up to the buffer's size) unless the file ends first.
  // What a module or a record begins with can be looked at before it is
  // read.
  std::string_view peek(std::size_t at_least = 1) {
    if (static_cast<std::size_t>(end_ - next_) >= at_least)  // read ahead already
      return std::string_view(reinterpret_cast<const char*>(next_),
                              static_cast<std::size_t>(end_ - next_));
    return read_ahead(at_least);
  }
  // Takes `count` of the bytes peek() has shown (at most all of them), as
  // read() would without copying them.
  void skip(std::size_t count) {
    next_ += std::min<std::size_t>(count, static_cast<std::size_t>(end_ - next_));
  }

  // Takes the next `count` bytes (fewer where the file ends), as read()
  // would, handing them to `each` in the blocks they are read ahead in.
  template <class Each> void take(std::size_t count, Each each) {
    while (count > 0) {
      const std::string_view ahead = peek(1);
      if (ahead.empty()) {
        const int c = get();  // the end of the file, or a byte after all
        if (c < 0)
          return;
        const char byte = static_cast<char>(c);
        each(std::string_view(&byte, 1));
        --count;
        continue;
      }
      const std::string_view part = ahead.substr(0, count);
      each(part);
      skip(part.size());
      count -= part.size();
    }
  }

  long long size() const;  // the open file's size when opened; -1 when it cannot be told

  bool at_end() const { return at_end_; }    // a read found no byte
  int read_error() const { return error_; }  // errno of a failed read, or 0
  // Why the last open failed: its errno, EISDIR for a directory, ENODEV for
  // a device, ESPIPE for a FIFO or a socket; 0 after an open that worked.
  int open_error() const { return open_error_; }

private:
  int refill();
  std::string_view read_ahead(std::size_t at_least);

  int fd_ = -1;
  std::shared_ptr<const std::string> memory_;  // the buffer of a file of a folder held in memory
  std::string_view held_;                      // that file's bytes in it
  std::unique_ptr<unsigned char[]> buffer_;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  long long size_ = -1;
  // Where in the file the buffer's first byte is (end_ is where the next
  // read goes on from); -1 before the first read.
  long long buffer_at_ = -1;
  bool at_end_ = false;
  int error_ = 0;
  int open_error_ = 0;
};

// A file opened for binary writing. The bytes go to a temporary file beside
// it, which close() puts in its place once every byte is written: a reader
// of the name sees the earlier file or the whole new one, never a part, and
// runs that write one name at once leave one of their files whole. A file
// that is never closed, or whose writing failed, is never put in place, and
// an ending signal (Ctrl-C, SIGTERM) removes it. A name that links to a file
// replaces the file it links to (a dangling link: the file is made where it
// leads); a device or a FIFO is written in place; a
// folder that takes no new file refuses the output. After the first failed
// write, further bytes are dropped and the failure is kept for close() to
// report.
class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const char* name);
  bool is_open() const { return fd_ >= 0; }
  int open_error() const { return open_error_; }  // errno of the last failed open

  void put(unsigned char byte) {
    if (next_ == end_)
      flush_buffer();
    *next_++ = byte;
  }

  // The same as put() for each byte in turn. A block of buffer_size bytes or
  // more goes to the file without a copy.
  void write(const unsigned char* bytes, std::size_t count);
  static constexpr std::size_t buffer_size = std::size_t{1} << 16;

  // Flushes, closes and puts the file in its place (or, while an OutputSet
  // is open, hands it to the set); false when any write or the close failed
  // (or the rename), and then the file of that name stays as it was.
  // Harmless when closed.
  bool close();
  // Closes without putting the file in place: nothing is written.
  void discard();
  int write_error() const { return error_; }  // errno of the first failure

private:
  void flush_buffer();
  void write_all(const unsigned char* from, std::size_t count);

  int fd_ = -1;
  std::unique_ptr<unsigned char[]> buffer_;
  unsigned char* next_ = nullptr;
  unsigned char* end_ = nullptr;
  int error_ = 0;
  int open_error_ = 0;
  std::string target_;  // the name the temporary file takes when whole; "": written in place
  int slot_ = -1;       // the temporary file's entry in the list of those to remove
};

// The outputs of one run, put in place as one set. While a set is open, an
// OutputFile closed whole does not take its name at once: it is held, still
// a temporary file beside its name, and commit() gives each held file its
// name, one after another in the order they were closed, with the ending
// signals held meanwhile. An ending signal before the commit removes them
// all and leaves every earlier file, one during it ends the run after it; a
// set that ends without commit() removes what it holds, and the files of
// those names stay as they were. The set opened last holds what is closed.
class OutputSet {
public:
  OutputSet();
  ~OutputSet();  // removes whatever is not committed
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Puts every held file in its place. False when one cannot take its name
  // (errno says why, `failed` names it): every held file is removed and the
  // files of their names are as they were (but for an earlier file the file
  // system could give no second name to, which stays replaced).
  bool commit(std::string& failed);
  std::size_t held() const { return held_.size(); }

private:
  friend class OutputFile;
  struct Held {
    int slot;  // the temporary file's entry in the list of those to remove
    std::string target;
  };
  void remove_from(std::size_t first);
  std::vector<Held> held_;
  OutputSet* enclosing_ = nullptr;
};

// Whether two names name one and the same regular file (another path, a
// link): the same device and inode.
bool same_file(const char* a, const char* b);

// What names one file whatever its name, to compare names with a look at
// each once: `there` false when nothing is there; two identities of
// regular files that are equal name one file.
struct Identity {
  bool there = false, regular = false;
  unsigned long long volume = 0, index = 0;
  bool is_file_of(const Identity& other) const {
    return there && regular && other.there && volume == other.volume && index == other.index;
  }
};
Identity identity_of(const std::string& path);

// What a path names, on disk or among the folders held in memory.
enum class Kind { none, regular, folder, other };
Kind kind_of(const std::string& path);

// The names in a folder, sorted ("." and ".." among them on disk).
std::vector<std::string> names_in(const std::string& folder);

// The whole of a regular file of at most `limit` bytes; false when it is
// not one, cannot be read or is larger.
bool read_whole(const std::string& path, std::size_t limit, std::string& bytes);

// A folder held in memory: the files of an archive, named `folder`/NAME,
// read as files on disk are (InputFile, kind_of, names_in, read_whole)
// until it is let go. A folder of that path on disk is hidden meanwhile.
void hold_folder(const std::string& folder, std::vector<std::pair<std::string, std::string>> files);
// The same for files that are parts of one buffer, `bytes`, which is held as
// long as any of them is (the members of an archive, in the tar inflated).
void hold_folder(const std::string& folder, std::shared_ptr<const std::string> bytes,
                 std::vector<std::pair<std::string, std::string_view>> files);
void let_go_folder(const std::string& folder);
bool is_held_folder(const std::string& folder);

// Makes the folder `path` and every folder above it that is missing; false
// (errno set) when it cannot be made.
bool make_folders(const std::string& path);

// Whether two names name one file: the same file (same_file), or, for names
// of files not there yet, the same name in the same folder.
bool same_path(const char* a, const char* b);

// The name an output named `path` is written to: where the chain of links
// that starts at it ends, dangling or not; `path` itself when it is no link.
std::string link_end(const std::string& path);
// The same in full, in the full path of its folder; "" when that folder
// cannot be found. Two outputs of one run must not share it.
std::string written_to(const std::string& path);

// The full path of the folder that holds `path` (which need not exist yet),
// without a separator at its end; "" when it cannot be found.
std::string absolute_folder(const std::string& path);

// Why an open failed, from the errno the file keeps: "no such file", "a
// directory, not a file", "permission denied", ...
std::string open_failure(int error);

}  // namespace files

#endif
