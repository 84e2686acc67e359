/* A host built against the installed headers and library: loads the
 * refrigerant named on its command line and prints T_px at 3 bar, x = 0.5. */
#include <refdll/refdll.h>
#include <stdio.h>

int main(int argc, char** argv) {
  refdll_callbacks callbacks = {NULL, printf};
  refdll_handle* refrigerant;
  if (argc != 2) return 2;
  refrigerant = refdll_load(argv[1], &callbacks);
  printf("T_px = %.17g\n", T_px(refrigerant, 3.0e5, 0.5));
  return 0;
}
