// What the processor runs beyond the x86-64 baseline, for the loops that
// have vector paths (values16.h, float_values.h, heights16.h,
// float_heights.h, pixels.h): asked of what the system already knows of
// it, the C library's record on Linux, so that no check of the compiler's
// runtime runs before main.
#ifndef KALVERON_PROCESSOR_H
#define KALVERON_PROCESSOR_H

namespace processor {

bool has_sse2();
bool has_ssse3();
bool has_avx2();  // and the system saves its registers

}  // namespace processor

#endif
