// Allocations that fail on purpose, for the tests of what a run leaves when
// memory runs out at any one moment. Linking this in replaces the global
// operator new and delete of the test program; until fail_at() arms it,
// every allocation is an ordinary one.
#ifndef KALVERON_FAILING_ALLOCATIONS_H
#define KALVERON_FAILING_ALLOCATIONS_H

namespace failing_allocations {

// From now on the n-th allocation through operator new fails (throwing
// std::bad_alloc, or giving null to a nothrow new); 0: none fails, and the
// allocations are only counted.
void fail_at(long n);

// The allocations counted since the last fail_at(), and whether the one
// armed has failed.
long counted();
bool failed();

}  // namespace failing_allocations

#endif
