/* The C host API's side of the hosts' benchmark: nanoseconds per call of
 * refdll_call and per state of refdll_call_batch, on the states the other
 * hosts' benchmarks use.
 *
 *     c_bench FLUID EXPORT STATES SINGLE_CALLS */

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "api/refdll_host.h"

/* Seconds on a clock that setting the system time does not move; only the difference of two
   readings means anything. */
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

int main(int argc, char** argv) {
  char message[1024];
  refdll_handle* fluid;
  int id, n_out, repeat;
  size_t states, singles, i;
  double *in, *out, best_single = 1e300, best_batch = 1e300, sink = 0.0;
  int* statuses;
  if (argc != 5) {
    fprintf(stderr, "usage: c_bench FLUID EXPORT STATES SINGLE_CALLS\n");
    return 2;
  }
  fluid = refdll_try_load(argv[1], message, sizeof message);
  if (fluid == NULL) {
    fprintf(stderr, "%s\n", message);
    return 1;
  }
  id = refdll_export_id(argv[2]);
  n_out = refdll_export_outputs(id);
  states = (size_t)strtoul(argv[3], NULL, 10);
  singles = (size_t)strtoul(argv[4], NULL, 10);
  in = malloc(2 * states * sizeof *in);
  /* Room for the outputs of the whole batch; the single calls all overwrite its first n_out
     values. */
  out = malloc((size_t)n_out * states * sizeof *out);
  statuses = malloc(states * sizeof *statuses);
  /* The single calls read their inputs from the batch's array, so there can be no more of them
     than states. */
  if (in == NULL || out == NULL || statuses == NULL || singles > states) return 1;
  /* Two inputs per state, so EXPORT must be one that takes two. State 1234 gets 3.34e5 and 0.2; as
     1000 and 11 share no factor, pairs repeat only after 11000 states. */
  for (i = 0; i < states; ++i) {
    in[2 * i] = 1.0e5 + (double)(i % 1000) * 1.0e3;
    in[2 * i + 1] = (double)(i % 11) / 10.0;
  }
  /* The fastest of five rounds counts, which leaves out rounds slowed by cold caches or other
     processes. */
  for (repeat = 0; repeat < 5; ++repeat) {
    double start = now(), elapsed;
    for (i = 0; i < singles; ++i) {
      refdll_call(fluid, id, in + 2 * i, out, NULL, 0);
      sink += out[0];
    }
    elapsed = (now() - start) / (double)singles;
    if (elapsed < best_single) best_single = elapsed;
    start = now();
    refdll_call_batch(fluid, id, states, in, out, statuses, NULL, 0);
    elapsed = (now() - start) / (double)states;
    if (elapsed < best_batch) best_batch = elapsed;
  }
  printf("C host API  %-20s %12.0f %12.1f\n", argv[2], best_single * 1e9, best_batch * 1e9);
  free(in);
  free(out);
  free(statuses);
  /* Gives 0 even for a NaN sum; the comparison just reads sink. */
  return sink == sink ? 0 : 0;
}
