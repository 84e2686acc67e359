/* refdll: thermodynamic and transport properties of refrigerants, through one
 * flat interface over the refrigerant libraries that do the computing.
 *
 *     refdll_callbacks callbacks = {NULL, printf};
 *     refdll_handle* r134a = refdll_load("R134a", &callbacks);  // loads R134a.dll
 *     double T = T_px(r134a, 3.0e5, 0.5);
 *
 * refdll_load returns the one handle of a refrigerant name, loading its library
 * on the first request. Every other function takes that handle and hands its
 * inputs, unchanged, to one operation of the refrigerant's engine: scalars return
 * the engine's result unchanged, bundles fill the host's record (all of it, but
 * for computeGenValues_ph and computeGenValues_pT, which write the first 8 of its
 * 14 doubles) from a zeroed record of their own. Quantities are doubles in the
 * engine's units. The functions, their inputs and their records
 * are listed in engine/operations.def, one row each.
 *
 * Plain names are callable from C and C++. Decorated names (the three inverse
 * functions with a status, and most bundles) are C++ functions: their names
 * encode their parameter types, so they are declared for C++ only. */
#ifndef REFDLL_API_REFDLL_H
#define REFDLL_API_REFDLL_H

#include "../records/records.h"
#include "export.h"

#ifdef __cplusplus
#define REFDLL_DECLARE_plain(...) extern "C" REFDLL_EXPORT __VA_ARGS__;
#define REFDLL_DECLARE_decorated(...) REFDLL_EXPORT __VA_ARGS__;
#else
#define REFDLL_DECLARE_plain(...) REFDLL_EXPORT __VA_ARGS__;
#define REFDLL_DECLARE_decorated(...)
#endif

/* The host's reporter. refdll reads `error` only when a load fails, and calls it
 * with a printf-style format and, for two of its messages, the refrigerant name;
 * then it ends the process with exit status 1. A null `error` (or a null
 * callbacks pointer) ends the process without a report. The first field is not
 * read. */
typedef struct refdll_callbacks {
  void* reserved;
  int (*error)(const char* format, ...);
} refdll_callbacks;

/* The handle of `name`. The first call for a name loads the library "<name>.dll"
 * (found by the platform's library search), calls its createRefrigerant and files
 * the handle; later calls with the same text (case-sensitive) return it without
 * reading `callbacks`. Never returns null: a load that fails ends the process.
 * A null name is a library that cannot be loaded, reported as "(null)". Names
 * are at most 1019 bytes. refdll_try_load (refdll_host.h) loads into the same
 * registry and reports instead of ending the process. */
REFDLL_DECLARE_plain(refdll_handle* refdll_load(const char* name, refdll_callbacks* callbacks))

    /* Does nothing: handles, engines and libraries live until the process ends. */
    REFDLL_DECLARE_plain(void refdll_unload(void))

/* Quantities at pressure and quality: T_px, h_px, ..., dTglide_p. */
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_pressure_quality(...) __VA_ARGS__
#include "declare_exports.inc"

/* Quantities at other input pairs, and inverse functions: T_ph, h_pT, p_Tx, x_pv, ... */
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_other_pairs(...) __VA_ARGS__
#include "declare_exports.inc"

/* Partial derivatives: dTdx_px, dhdp_px, drhodh_ph, dxdh_ph, ... */
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_derivatives(...) __VA_ARGS__
#include "declare_exports.inc"

/* Fluid constants, ranges and descriptive queries: pc, Tc, pbegin, getName, dpc, ...
 * Text results are NUL-terminated, owned by the engine and valid while it lives. */
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_constants(...) __VA_ARGS__
#include "declare_exports.inc"

/* Four-input functions: dT_px, dh_pT, dp_Tx, ... */
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_four_inputs(...) __VA_ARGS__
#include "declare_exports.inc"

/* State bundles: computeGenValues_<pair>, computeSatValues_<pair>, px_<pair>. */
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_state_bundles(...) __VA_ARGS__
#include "declare_exports.inc"

/* Pipe, thermal, transport, concentration and DF bundles. */
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_pipe_bundles(...) __VA_ARGS__
#include "declare_exports.inc"

#endif /* REFDLL_API_REFDLL_H */
