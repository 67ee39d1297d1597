// The global operator new and delete over malloc and free, with a countdown
// to the allocation that fails.
#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_counted{0};
std::atomic<long> g_fail_at{0};
std::atomic<bool> g_failed{false};

// Null when this allocation is the one to fail.
void* allocate(std::size_t size) {
  const long n = ++g_counted;
  if (g_fail_at.load() != 0 && n == g_fail_at.load()) {
    g_failed = true;
    if (const char* at = std::getenv("TRAP_AT"); at && std::atol(at) == n)
      __builtin_trap();
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void failing_allocations::fail_at(long n) {
  g_counted = 0;
  g_failed = false;
  g_fail_at = n;
}

long failing_allocations::counted() {
  return g_counted.load();
}

bool failing_allocations::failed() {
  return g_failed.load();
}

void* operator new(std::size_t size) {
  if (void* p = allocate(size))
    return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete[](void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
