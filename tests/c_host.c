/* A host written in C: loads the probe refrigerant and calls plain exports.
 * It includes the host API's header too, which must sit beside refdll.h. */
#include <stdio.h>
#include <string.h>

#include "api/refdll.h"
#include "api/refdll_host.h"
#include "c_check.h"

int main(void) {
  refdll_callbacks callbacks = {NULL, printf};
  refdll_handle* probe = refdll_load("probe", &callbacks);
  RefrigerantProperties_GenRefProperties general;
  RefrigerantProperties_ConcentrationProperties concentration;
  /* Bytes of 0xff make each double a NaN, which equals nothing, so the zero checks below fail for
     a field that was not written. */
  memset(&general, 0xff, sizeof general);
  memset(&concentration, 0xff, sizeof concentration);

  /* The name is already filed, so this returns before anything could fail and need the callbacks. */
  check(probe == refdll_load("probe", NULL), "one handle per name");
  check(probe == refdll_try_load("probe", NULL, 0), "one registry for both loads");
  check(T_px(probe, 1.0e5, 0.5) == 0.0, "T_px");
  check(dTglide_p(probe, 1.0e5) == 0.0, "dTglide_p");
  check(dT_px(probe, 1.0, 2.0, 3.0, 4.0) == 0.0, "dT_px");
  check(getName(probe) == NULL && getRefComNum(probe) == 0, "queries");
  computeGenValues_px(probe, 1.0e5, 0.5, &general);
  check(general.field[0] == 0.0 && general.field[11] == 0.0, "computeGenValues_px");
  computeConcentration_px(probe, 1.0e5, 0.5, &concentration);
  /* Checks the first and last doubles of the two blocks: 2 * 20 - 1 = 39. */
  check(concentration.field[0] == 0.0 &&
            concentration.field[2 * REFDLL_CONCENTRATION_BLOCK - 1] == 0.0,
        "computeConcentration_px");
  /* Unloading has an empty body and leaves handles filed, so probe must still work afterwards. */
  refdll_unload();
  check(pc(probe) == 0.0, "pc after refdll_unload");
  return failures == 0 ? 0 : 1;
}
