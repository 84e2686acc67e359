/* Checks what a host got from refdll against the C host API, bit for bit.
 *
 *     check_results RESULTS FLUID:EXPORT:COUNT...
 *
 * RESULTS has a line per state a host computed: the fluid's name, the export's
 * name, the inputs, "=", and the outputs the host received, every double as
 * the 16 hexadecimal digits of its IEEE 754 bits:
 *
 *     R134a T_px 41124f8000000000 3fe0000000000000 = 40711d2863f8bd7d
 *
 * Each state is computed again by refdll_call with the same inputs and must
 * give the same bits (any NaN matches any NaN). Each FLUID:EXPORT:COUNT asks
 * for at least COUNT lines of that fluid and export. */

#include <errno.h>
#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "api/refdll_host.h"

enum { kMaxOutputs = 64, kMaxLine = 4096 };

static int parse_bits(const char* token, double* value) {
  char* end = NULL;
  uint64_t bits;
  errno = 0;
  bits = strtoull(token, &end, 16);
  if (errno != 0 || end == token || *end != '\0' || strlen(token) != 16) return 0;
  memcpy(value, &bits, sizeof *value);
  return 1;
}

static int same(double a, double b) {
  if (isnan(a) && isnan(b)) return 1;
  return memcmp(&a, &b, sizeof a) == 0;
}

/* Checks one line; returns 1 when it matches. */
static int check_line(char* line, int number, char* fluid_out, char* export_out) {
  char message[1024];
  double inputs[4], outputs[kMaxOutputs], expected[kMaxOutputs];
  const char* fluid = strtok(line, " \t\r\n");
  const char* export_name = strtok(NULL, " \t\r\n");
  const char* token;
  refdll_handle* handle;
  int id, n_in, n_out, i, status;
  if (fluid == NULL || export_name == NULL) {
    fprintf(stderr, "line %d: no fluid and export\n", number);
    return 0;
  }
  strcpy(fluid_out, fluid);
  strcpy(export_out, export_name);
  id = refdll_export_id(export_name);
  if (id < 0) {
    fprintf(stderr, "line %d: no export %s\n", number, export_name);
    return 0;
  }
  n_in = refdll_export_input_count(id);
  n_out = refdll_export_outputs(id);
  for (i = 0; i < n_in; ++i) {
    token = strtok(NULL, " \t\r\n");
    if (token == NULL || !parse_bits(token, &inputs[i])) {
      fprintf(stderr, "line %d: input %d of %s is missing or no 16 hex digits\n", number, i + 1,
              export_name);
      return 0;
    }
  }
  token = strtok(NULL, " \t\r\n");
  if (token == NULL || strcmp(token, "=") != 0) {
    fprintf(stderr, "line %d: %s takes %d inputs, then '='\n", number, export_name, n_in);
    return 0;
  }
  for (i = 0; i < n_out; ++i) {
    token = strtok(NULL, " \t\r\n");
    if (token == NULL || !parse_bits(token, &outputs[i])) {
      fprintf(stderr, "line %d: output %d of %s is missing or no 16 hex digits\n", number, i + 1,
              export_name);
      return 0;
    }
  }
  if (strtok(NULL, " \t\r\n") != NULL) {
    fprintf(stderr, "line %d: %s gives %d outputs, the line has more\n", number, export_name,
            n_out);
    return 0;
  }
  handle = refdll_try_load(fluid, message, sizeof message);
  if (handle == NULL) {
    fprintf(stderr, "line %d: %s\n", number, message);
    return 0;
  }
  status = refdll_call(handle, id, inputs, expected, message, sizeof message);
  for (i = 0; i < n_out; ++i) {
    if (!same(outputs[i], expected[i])) {
      fprintf(stderr,
              "line %d: %s %s output %d: the host got %.17g, the host API gives %.17g%s%s\n",
              number, fluid, export_name, i + 1, outputs[i], expected[i], status != 0 ? ": " : "",
              status != 0 ? message : "");
      return 0;
    }
  }
  return 1;
}

int main(int argc, char** argv) {
  FILE* results;
  char line[kMaxLine], fluid[kMaxLine], export_name[kMaxLine];
  int number = 0, failed = 0, i;
  int* seen;
  if (argc < 2) {
    fprintf(stderr, "usage: check_results RESULTS FLUID:EXPORT:COUNT...\n");
    return 2;
  }
  results = fopen(argv[1], "r");
  if (results == NULL) {
    fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  seen = calloc((size_t)argc, sizeof *seen);
  if (seen == NULL) return 1;
  while (fgets(line, sizeof line, results) != NULL) {
    ++number;
    if (!check_line(line, number, fluid, export_name)) {
      ++failed;
      continue;
    }
    for (i = 2; i < argc; ++i) {
      size_t fluid_length = strlen(fluid), export_length = strlen(export_name);
      if (strncmp(argv[i], fluid, fluid_length) == 0 && argv[i][fluid_length] == ':' &&
          strncmp(argv[i] + fluid_length + 1, export_name, export_length) == 0 &&
          argv[i][fluid_length + 1 + export_length] == ':') {
        ++seen[i];
      }
    }
  }
  fclose(results);
  for (i = 2; i < argc; ++i) {
    const char* count = strrchr(argv[i], ':');
    if (count == NULL || seen[i] < atoi(count + 1)) {
      fprintf(stderr, "%s: %d lines, fewer than asked\n", argv[i], seen[i]);
      ++failed;
    }
  }
  free(seen);
  printf("%d states checked, %d failed\n", number, failed);
  return failed == 0 && number > 0 ? 0 : 1;
}
