// Calls every export through refdll.h, compiled for the Microsoft ABI only to
// read the names the compiler imports: the decorations MSVC-built hosts use.

#include "api/refdll.h"

// Expands the operation list once, with macros that turn each entry into a call of the export it
// names, so that the object file refers to those exports by their imported names. The numbers
// passed are arbitrary: a decoration depends on parameter types, not on values.
void call_every_export(refdll_handle* h);

void call_every_export(refdll_handle* h) {
  // The status exports take it by reference, so they need a variable, not a literal.
  int status = 0;
#define REFDLL_QUERY(slot, family, Result, name) (void)name(h);
#define REFDLL_ONE_INPUT(slot, family, name, ...) (void)name(h, 1.0);
#define REFDLL_TWO_INPUTS(slot, family, name, ...) (void)name(h, 1.0, 2.0);
#define REFDLL_FOUR_INPUTS(slot, family, name) (void)name(h, 1.0, 2.0, 3.0, 4.0);
#define REFDLL_WITH_STATUS(slot, family, name, ...) (void)name(h, 1.0, 2.0, status);
// The braces give each expansion its own scope; otherwise the repeated `record` would clash.
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  {                                                                      \
    RefrigerantProperties::Record record;                                \
    name(h, 1.0, 2.0, &record);                                          \
  }
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied) \
  {                                                                           \
    RefrigerantProperties::Record record;                                     \
    name(h, 1.0, 2.0, 3.0, 4.0, &record);                                     \
  }
#define REFDLL_BUNDLE_NO_STATUS REFDLL_BUNDLE
#include "engine/operations.def"
}
