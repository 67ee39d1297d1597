// The processor's features by the compiler's own check (the C runtime of
// Windows keeps no record of them).
#include "platform/processor.h"

bool processor::has_sse2() {
  return __builtin_cpu_supports("sse2");
}

bool processor::has_ssse3() {
  return __builtin_cpu_supports("ssse3");
}

bool processor::has_avx2() {
  return __builtin_cpu_supports("avx2");
}
