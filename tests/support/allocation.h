// Switches that make the test binary's operator new fail, so that the loader's
// answers to memory exhaustion can be seen.
#ifndef REFDLL_TESTS_SUPPORT_ALLOCATION_H
#define REFDLL_TESTS_SUPPORT_ALLOCATION_H

namespace support {

extern bool fail_nothrow_new;   // new (std::nothrow) returns null
extern bool fail_throwing_new;  // plain new throws std::bad_alloc

}  // namespace support

#endif  // REFDLL_TESTS_SUPPORT_ALLOCATION_H
