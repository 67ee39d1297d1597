// Blocks aligned to 2 MiB, their whole huge pages advised to be backed by
// huge pages (Linux's transparent huge pages).
#include "platform/pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdlib.h>
#include <sys/mman.h>

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

// A block of at least one huge page is made whole huge pages long, all of
// them advised: its last part is then one huge page's fault instead of up to
// 511 small ones (each a fault of its own, which costs more than zeroing the
// rest of the huge page), for at most 2 MiB more resident a grid. A smaller
// block stays on small pages, no more of it resident than its rows need.
void* pages::allocate(std::size_t bytes) {
  bytes = std::max<std::size_t>(bytes, 1);
  if (bytes >= kHugePage && bytes <= SIZE_MAX - kHugePage)
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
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
