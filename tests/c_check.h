/* The checks of the tests written in C: each one that fails is said and counted. */
#ifndef REFDLL_TESTS_C_CHECK_H
#define REFDLL_TESTS_C_CHECK_H

#include <stdio.h>

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

#endif /* REFDLL_TESTS_C_CHECK_H */
