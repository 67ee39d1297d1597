// Blocks from the process's heap. Windows gives large pages only to a
// process holding the "lock pages in memory" privilege, which a converter
// has no reason to ask for.
#include "platform/pages.h"

#include <algorithm>
#include <cstdlib>

void* pages::allocate(std::size_t bytes) {
  return std::malloc(std::max<std::size_t>(bytes, 1));
}

void pages::release(void* block) {
  std::free(block);
}
