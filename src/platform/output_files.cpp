// Outputs written to a temporary file beside their names and renamed into
// place when whole, as one set for a run, and removed on an ending signal.
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/diagnostics.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kOutputBufferSize = files::OutputFile::buffer_size;

}  // namespace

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
// fails part way puts the earlier ones back: a hard link where the file
// system has them, else the earlier file moved aside for the instant of
// its replacement. The last output needs none, nor a set of one: nothing
// after its rename can fail. An allocation that fails during the renames
// undoes them as a failed rename does (ENOMEM).
bool files::OutputSet::commit(std::string& failed) {
  enum Earlier : char { none, linked, moved, lost };  // what became of each earlier file
  const std::size_t count = held_.size();
  std::vector<std::string> second(count);
  for (std::size_t k = 0; k < count; ++k)
    second[k] = paths::folder_part(held_[k].target) + ".kalveron-XXXXXX";
  std::vector<Earlier> earlier(count, none);
  std::vector<char> stranded(count, 0);  // an earlier file that could not be put back
  std::size_t k = 0;
  int error = 0;
  file_system::hold_ending_signals();
  try {
    for (; k < count; ++k) {
      const char* const target = held_[k].target.c_str();
      if (k + 1 < count && file_system::kind_of(target) == Kind::regular) {
        earlier[k] = lost;
        if (file_system::second_name(target, &second[k][0])) {
          earlier[k] = linked;
        } else if (const int fd = file_system::create_unique(&second[k][0], -1); fd >= 0) {
          file_system::close(fd);
          bool aside = false;
          try {  // (on Windows the names are made wide, which allocates)
            aside = file_system::replace(target, second[k].c_str());
          } catch (...) {
            file_system::remove(second[k].c_str());
            throw;
          }
          if (aside)
            earlier[k] = moved;
          else
            file_system::remove(second[k].c_str());
        }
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
    for (std::size_t j = k + 1; j-- > 0;) {
      const char* const target = held_[j].target.c_str();
      const bool renamed = j < k;  // its new file has its name
      if (earlier[j] == moved || (earlier[j] == linked && renamed)) {
        bool back = false;
        quietly([&] { back = file_system::replace(second[j].c_str(), target); });
        stranded[j] = !back;
      } else if (renamed && earlier[j] == none) {
        quietly([&] { file_system::remove(target); });
      }
    }
  }
  for (std::size_t j = 0; j < count; ++j) {
    if (stranded[j])
      quietly([&] {
        diagnostics::error("%s: the earlier file could not be put back; it is kept as %s",
                           held_[j].target.c_str(), second[j].c_str());
      });
    else if (earlier[j] == linked || (whole && earlier[j] == moved))
      quietly([&] { file_system::remove(second[j].c_str()); });
    if (j >= k)
      quietly([&] { file_system::remove(g_temporaries[held_[j].slot]); });
    g_temporary_used[held_[j].slot].store(false);
  }
  if (!whole)
    failed = std::move(held_[k].target);
  held_.clear();
  file_system::release_ending_signals();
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

  const file_system::Look found = file_system::look(name);
  const Kind kind = found.kind;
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
  // The target is named in full as it always has been: its folder's
  // length counts toward the longest temporary name, and a failed rename
  // names it.
  target_ = exists ? file_system::file_linked(name) : file_system::link_end(name);
  slot_ = register_temporary(paths::folder_part(target_) + ".kalveron-XXXXXX");
  if (slot_ < 0) {
    open_error_ = ENAMETOOLONG;
    target_.clear();
    return false;
  }
  install_removal_on_signals();
  fd_ = file_system::create_unique(g_temporaries[slot_], found.permissions);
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
