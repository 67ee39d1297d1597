// Binary files read and written in large blocks: opening, the byte and block
// reads of the modules, the block writes of the image, and their failures;
// outputs written to a temporary file and renamed into place when whole,
// removed on an ending signal; the folders of archives held in memory.
#include "files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>

#include "file_system.h"
#include "paths.h"

namespace {

constexpr std::size_t kInputBufferSize = std::size_t(1) << 16;
constexpr std::size_t kOutputBufferSize = files::OutputFile::buffer_size;

// The folders held in memory, each a map of its files' names to their bytes.
using HeldFolder = std::map<std::string, std::shared_ptr<const std::string>>;
std::map<std::string, HeldFolder> g_held_folders;

// The bytes of a file of a folder held in memory, or null.
std::shared_ptr<const std::string> held_file(const std::string& path) {
  const auto folder = g_held_folders.find(paths::folder_of(path));
  if (folder == g_held_folders.end())
    return nullptr;
  const auto file = folder->second.find(paths::name_of(path));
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
  if ((memory_ = held_file(name))) {
    next_ = reinterpret_cast<const unsigned char*>(memory_->data());
    end_ = next_ + memory_->size();
    open_error_ = 0;
    return true;
  }
  fd_ = file_system::open_regular(name);
  open_error_ = fd_ >= 0 ? 0 : errno;
  return fd_ >= 0;
}

long long files::InputFile::size() const {
  if (memory_)
    return static_cast<long long>(memory_->size());
  return fd_ >= 0 ? file_system::size_of(fd_) : -1;
}

void files::InputFile::close() {
  if (fd_ >= 0)
    file_system::close(fd_);
  fd_ = -1;
  memory_.reset();
  next_ = end_ = nullptr;
}

int files::InputFile::refill() {
  while (fd_ >= 0 && !at_end_) {
    const long n = file_system::read(fd_, buffer_.get(), kInputBufferSize);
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

std::string_view files::InputFile::read_ahead(std::size_t at_least) {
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
    const long n = file_system::read(fd_, front + kept, kInputBufferSize - kept);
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

// The temporary files being written, for an ending signal to remove. A
// run writes at most a few outputs at a time; the names are fixed buffers,
// so that the signal's handler touches no allocator. On Windows the handler
// runs on a thread of its own: a slot's name is whole before the slot is
// marked used (release, acquire), and once the ending has begun no slot is
// taken. A temporary file whose slot was taken in the instant the ending
// began there may be made after the handler looked, and stay.
constexpr int kMostTemporaries = 8;
constexpr std::size_t kLongestName = 4096;  // bytes, with the terminating zero
char g_temporaries[kMostTemporaries][kLongestName];
std::atomic<bool> g_temporary_used[kMostTemporaries];
std::atomic<bool> g_ending{false};
files::OutputSet* g_open_set = nullptr;  // the set closed outputs go to; null: none
static_assert(std::atomic<bool>::is_always_lock_free, "the signal's handler takes no lock");

void remove_temporaries() {
  g_ending.store(true);
  for (int k = 0; k < kMostTemporaries; ++k)
    if (g_temporary_used[k].load(std::memory_order_acquire))
      file_system::remove(g_temporaries[k]);
}

void install_removal_on_signals() {
  static bool installed = false;
  if (!installed)
    file_system::on_ending_signals(remove_temporaries);
  installed = true;
}

// Takes a slot for `path`; -1 when all are taken or the path is too long.
int register_temporary(const std::string& path) {
  if (path.size() >= kLongestName || g_ending.load())
    return -1;
  for (int k = 0; k < kMostTemporaries; ++k) {
    if (!g_temporary_used[k].load(std::memory_order_relaxed)) {
      std::memcpy(g_temporaries[k], path.c_str(), path.size() + 1);
      g_temporary_used[k].store(true, std::memory_order_release);
      return k;
    }
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The outputs of a run as one set
// ---------------------------------------------------------------------------

files::OutputSet::OutputSet() : enclosing_(g_open_set) {
  g_open_set = this;
}

files::OutputSet::~OutputSet() {
  remove_from(0);
  g_open_set = enclosing_;
}

void files::OutputSet::remove_from(std::size_t first) {
  for (std::size_t k = first; k < held_.size(); ++k) {
    file_system::remove(g_temporaries[held_[k].slot]);
    g_temporary_used[held_[k].slot].store(false);
  }
  held_.resize(std::min(first, held_.size()));
}

// The renames are made with the ending signals held: a signal meanwhile
// ends the run once they are made, or undone. Each earlier file is kept
// under a second name until every output has its own, so that a rename that
// fails part way puts the earlier ones back (where the file system has no
// second names, the outputs before the failure stay in place). What the
// renames need is allocated before the first: from then on nothing throws
// that is not caught.
bool files::OutputSet::commit(std::string& failed) {
  const std::size_t count = held_.size();
  std::vector<std::string> earlier(count);  // the second names, "" where none was given
  for (std::size_t k = 0; k < count; ++k)
    earlier[k] = paths::folder_part(held_[k].target) + ".kalveron-XXXXXX";
  std::vector<char> kept(count, 0), lost(count, 0);  // an earlier file kept, one not kept
  std::size_t k = 0;
  int error = 0;
  file_system::hold_ending_signals();
  try {
    for (; k < count; ++k) {
      const char* const target = held_[k].target.c_str();
      if (file_system::kind_of(target) == Kind::regular) {
        kept[k] = file_system::second_name(target, &earlier[k][0]);
        lost[k] = !kept[k];
      }
      if (!file_system::replace(g_temporaries[held_[k].slot], target)) {
        error = errno;
        break;
      }
    }
  } catch (...) {
    error = ENOMEM;
  }
  const bool whole = k == count;
  const auto quietly = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  if (!whole) {
    if (kept[k])
      quietly([&] { file_system::remove(earlier[k].c_str()); });
    kept[k] = 0;
    for (std::size_t j = k; j-- > 0;) {
      if (kept[j])
        quietly([&] { file_system::replace(earlier[j].c_str(), held_[j].target.c_str()); });
      else if (!lost[j])
        quietly([&] { file_system::remove(held_[j].target.c_str()); });
      kept[j] = 0;
    }
  }
  for (std::size_t j = 0; j < count; ++j) {
    if (kept[j])
      quietly([&] { file_system::remove(earlier[j].c_str()); });
    if (j >= k)
      quietly([&] { file_system::remove(g_temporaries[held_[j].slot]); });
    g_temporary_used[held_[j].slot].store(false);
  }
  const std::string failed_name = whole ? std::string() : std::move(held_[k].target);
  held_.clear();
  file_system::release_ending_signals();
  failed = failed_name;
  errno = error;
  return whole;
}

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

  const Kind kind = file_system::kind_of(name);
  const bool exists = kind != Kind::none;
  if (kind == Kind::folder) {
    open_error_ = EISDIR;
    return false;
  }
  if (exists && !file_system::can_write(name)) {
    open_error_ = errno;
    return false;
  }
  if (kind == Kind::other) {
    // A device or a FIFO is written in place: there is nothing to replace.
    fd_ = file_system::open_in_place(name);
    open_error_ = fd_ >= 0 ? 0 : errno;
    return fd_ >= 0;
  }
  // A name that is a link to a file is written through: the file it names
  // is the one replaced, or, where a dangling link leads, made.
  target_ = exists ? file_system::file_linked(name) : file_system::link_end(name);
  slot_ = register_temporary(paths::folder_part(target_) + ".kalveron-XXXXXX");
  if (slot_ < 0) {
    open_error_ = ENAMETOOLONG;
    target_.clear();
    return false;
  }
  install_removal_on_signals();
  fd_ = file_system::create_unique(g_temporaries[slot_], exists ? name : nullptr);
  if (fd_ < 0) {
    open_error_ = errno;  // the folder takes no new file: the output is refused
    g_temporary_used[slot_].store(false);
    slot_ = -1;
    target_.clear();
    return false;
  }
  open_error_ = 0;
  return true;
}

void files::OutputFile::discard() {
  if (fd_ >= 0)
    file_system::close(fd_);
  fd_ = -1;
  if (slot_ >= 0) {
    file_system::remove(g_temporaries[slot_]);
    g_temporary_used[slot_].store(false);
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
    const long n = file_system::write(fd_, from, static_cast<std::size_t>(end - from));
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
    if (file_system::close(fd_) != 0 && error_ == 0 && errno != EINTR)
      error_ = errno;
    fd_ = -1;
  }
  if (slot_ >= 0 && error_ == 0 && g_open_set) {
    // Whole, and held by the run's set until every output is.
    g_open_set->held_.push_back({slot_, target_});
    slot_ = -1;
  }
  if (slot_ >= 0) {
    // Whole: it takes the place of the file of its name in one step. Not
    // whole: it goes, and the file of its name stays as it was.
    if (error_ == 0 && !file_system::replace(g_temporaries[slot_], target_.c_str()))
      error_ = errno;
    if (error_ != 0)
      file_system::remove(g_temporaries[slot_]);
    g_temporary_used[slot_].store(false);
    slot_ = -1;
  }
  target_.clear();
  return error_ == 0;
}

bool files::same_file(const char* a, const char* b) {
  return file_system::same_file(a, b);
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
