// Blocks aligned to 2 MiB, their whole huge pages advised to be backed by
// huge pages (Linux's transparent huge pages).
#include "pages.h"

#include <algorithm>
#include <cstdlib>
#include <stdlib.h>
#include <sys/mman.h>

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

// Only whole huge pages inside the block are advised, so no more memory is
// resident than the rows need.
void* pages::allocate(std::size_t bytes) {
  bytes = std::max<std::size_t>(bytes, 1);
  const std::size_t whole_pages = bytes / kHugePage * kHugePage;
  void* block = nullptr;
  if (posix_memalign(&block, whole_pages > 0 ? kHugePage : alignof(std::max_align_t), bytes) != 0)
    return nullptr;
#ifdef MADV_HUGEPAGE
  if (whole_pages > 0)
    madvise(block, whole_pages, MADV_HUGEPAGE);  // only advice: failing it is harmless
#endif
  return block;
}

void pages::release(void* block) {
  std::free(block);
}
