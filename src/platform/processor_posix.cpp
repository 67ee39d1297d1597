// The processor's features as the C library found them when it started
// (glibc's <sys/platform/x86.h>: usable, the system's support included);
// where the C library keeps no such record, or its header is C alone to the
// compiler (clang reads its _Bool as C's only), the compiler's own check.
#include "platform/processor.h"

#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>

bool processor::has_sse2() {
  return CPU_FEATURE_ACTIVE(SSE2);
}

bool processor::has_ssse3() {
  return CPU_FEATURE_ACTIVE(SSSE3);
}

bool processor::has_avx2() {
  return CPU_FEATURE_ACTIVE(AVX2);
}

#else

bool processor::has_sse2() {
  return __builtin_cpu_supports("sse2");
}

bool processor::has_ssse3() {
  return __builtin_cpu_supports("ssse3");
}

bool processor::has_avx2() {
  return __builtin_cpu_supports("avx2");
}

#endif
