// Large blocks of memory for the grids, on 2 MiB pages where the system
// gives them: first touching 100 MB of grid is then a few hundred page
// faults instead of 25,000. One implementation a platform: pages_posix.cpp,
// pages_windows.cpp.
#ifndef KALVERON_PAGES_H
#define KALVERON_PAGES_H

#include <cstddef>

namespace pages {

// A block of `bytes` bytes, its contents as the system gives them, or null.
// Pages never written are never made resident.
void* allocate(std::size_t bytes);
void release(void* block);  // a block of allocate(), or null

}  // namespace pages

#endif
