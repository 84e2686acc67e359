/* A small host: loads the stand-in refrigerant through refdll and prints a few
 * quantities. The stand-in is not a fluid model; its numbers only show the path. */
#include <stdio.h>

#include "api/refdll.h"

int main(void) {
  refdll_callbacks callbacks = {NULL, printf};
  refdll_handle* fluid = refdll_load("example_standin", &callbacks);
  const double pressures[] = {1.0e5, 5.0e5, 1.0e6};
  const double x = 0.5;
  size_t i;

  printf("refrigerant: %s (pc %.6g Pa, Tc %.6g K)\n", getName(fluid), pc(fluid), Tc(fluid));
  printf("%10s %5s %10s %12s %10s | computeGenValues_px fields 1-3\n", "p [Pa]", "x", "T_px",
         "h_px", "rho_px");
  for (i = 0; i < sizeof pressures / sizeof pressures[0]; ++i) {
    const double p = pressures[i];
    RefrigerantProperties_GenRefProperties state;
    computeGenValues_px(fluid, p, x, &state);
    printf("%10.6g %5.2g %10.6g %12.6g %10.6g | %.6g %.6g %.6g\n", p, x, T_px(fluid, p, x),
           h_px(fluid, p, x), rho_px(fluid, p, x), state.field[0], state.field[1],
           state.field[2]);
  }
  printf("not modelled by the stand-in: mu_px = %g\n", mu_px(fluid, 1.0e5, x));
  return 0;
}
