/* A host of the host API written in C89, as a foreign-function interface sees
 * it: loads that fail (a missing library, a factory that throws) and one that
 * works, introspection, one call, a batch,
 * and an engine that throws. It must also compile as C99, C++98 and C++17,
 * which the build checks; the program runs as the test CHostApi, in the folder
 * of the test engines. */
#include <stdio.h>
#include <string.h>

#include "api/refdll_host.h"
#include "c_check.h"

int main(void) {
  char message[512];
  refdll_handle* missing = refdll_try_load("missing", message, sizeof message);
  refdll_handle* host = NULL;
  int T_px = refdll_export_id("T_px");
  int sat = refdll_export_id("computeSatValues_px");
  double inputs[6];
  double outputs[3 * 15];
  int statuses[3];
  double T = 0.0;
  const char* name = NULL;

  check(missing == NULL, "a missing library gives no handle");
  check(strncmp(message, "Error loading refrigerant library missing: ", 43) == 0,
        "the message of a missing library");
  check(refdll_try_load("throwingfactory", message, sizeof message) == NULL,
        "a factory that throws gives no handle, and the host goes on");
  check(strncmp(message, "Error loading refrigerant library throwingfactory: ", 51) == 0 &&
            strstr(message, "createRefrigerant throws on purpose") != NULL,
        "the message of a factory that throws, with the exception's text");
  host = refdll_try_load("hostcheck", message, sizeof message);
  check(host != NULL, "the host-check library loads");
  if (host == NULL) return 1;
  check(strcmp(refdll_version(), REFDLL_VERSION) == 0, "version");

  check(refdll_export_count() == 264, "264 exports");
  check(strcmp(refdll_export_name(T_px), "T_px") == 0, "T_px by id");
  check(refdll_export_input_count(T_px) == 2, "T_px takes two inputs");
  check(strcmp(refdll_export_input_name(T_px, 1), "x") == 0, "its second input is x");
  check(refdll_export_shape(sat) == REFDLL_SHAPE_RECORD, "computeSatValues_px fills a record");
  check(strcmp(refdll_export_record(sat), "SatRefProperties") == 0, "its record");
  check(refdll_export_outputs(sat) == 15, "15 outputs");

  inputs[0] = 3.0;
  inputs[1] = 0.5;
  check(refdll_call(host, T_px, inputs, &T, message, sizeof message) == REFDLL_STATUS_OK,
        "T_px status");
  check(T == 8.0, "T_px value");
  inputs[0] = -1.0;
  check(refdll_call(host, T_px, inputs, &T, message, sizeof message) == REFDLL_STATUS_EXCEPTION,
        "an engine exception is a status");
  check(strcmp(message, "T_px threw: negative pressure") == 0, "with the exception's text");

  /* Three states: fine, no such state, fine. */
  inputs[0] = 1.0;
  inputs[1] = 0.0;
  inputs[2] = 2.0;
  inputs[3] = 2.0;
  inputs[4] = 3.0;
  inputs[5] = 1.0;
  check(refdll_call_batch(host, sat, 3, inputs, outputs, statuses, message, sizeof message) == 2,
        "the batch returns the first nonzero status");
  check(statuses[0] == 0 && statuses[1] == 2 && statuses[2] == 0, "a status per state");
  check(outputs[0] == 1.0 && outputs[15 + 14] == 16.0 && outputs[30 + 1] == 4.0,
        "the records, state after state");

  check(refdll_text(host, refdll_export_id("getName"), &name, message, sizeof message) == 0 &&
            strcmp(name, "host check") == 0,
        "text");
  check(refdll_field_name(host, "SatRefProperties", 3, message, sizeof message) ==
                REFDLL_FIELD_NAMED &&
            strcmp(message, "hv [J/kg]") == 0,
        "a field the engine names");
  return failures == 0 ? 0 : 1;
}
