/* refdll's host API: the same refrigerants through a few plain C functions that
 * report failures as values and messages instead of ending the process or
 * letting an engine's exception through, describe every export, and call any
 * export by its number, for one state or for many at once.
 *
 * Only pointers, int, size_t and double cross it, so that foreign-function
 * interfaces call it without a shim (ctypes, cffi, VBA Declare PtrSafe, MATLAB
 * loadlibrary, Fortran bind(C), Julia ccall). The header is C89 and C++98.
 *
 *     char message[512];
 *     refdll_handle* r134a = refdll_try_load("R134a", message, sizeof message);
 *     int T_px = refdll_export_id("T_px");
 *     double in[2] = {3.0e5, 0.5}, T;
 *     if (r134a == NULL) { puts(message); return 1; }
 *     if (refdll_call(r134a, T_px, in, &T, message, sizeof message) != 0) ...
 *
 * Exports are numbered by id, 0 to refdll_export_count() - 1, in slot order.
 * Functions that take (message, message_size) write a NUL-terminated text of at
 * most message_size bytes into message, cut if longer: what went wrong, or an
 * empty text. A null message with a size of 0 takes nothing.
 *
 * Threads: everything but refdll_try_load may run on any number of threads at
 * once, as far as the engine allows its own calls; refdll_try_load must not run
 * beside another refdll_try_load or refdll_load. */
#ifndef REFDLL_API_REFDLL_HOST_H
#define REFDLL_API_REFDLL_HOST_H

#include <stddef.h>

#include "export.h"

/* The version of this header; refdll_version() gives the library's. */
#define REFDLL_VERSION "0.1.0"

/* What the calls return: 0, the engine's own nonzero status (bundles, and
 * x_pv, x_pdTsh and x_ps; its meaning is the engine's), or one of refdll's two,
 * which engines must not use as statuses of their own. */
#define REFDLL_STATUS_OK 0
#define REFDLL_STATUS_EXCEPTION (-1000) /* the engine threw; the message says what */
#define REFDLL_STATUS_INVALID                           \
  (-1001) /* no such export or record, a null handle or \
             array, or a call that does not fit the shape */

/* What an export hands back: its shape. */
#define REFDLL_SHAPE_NUMBER 0 /* a double: one output */
#define REFDLL_SHAPE_COUNT 1  /* an int (getRefComNum): one output, the int as a double */
#define REFDLL_SHAPE_TEXT 2   /* text that the engine owns: refdll_text, no outputs */
#define REFDLL_SHAPE_RECORD 3 /* a record: refdll_export_outputs(id) outputs */

/* What a refrigerant library of the build is (refdll_fluid_kind). */
#define REFDLL_FLUID_PURE 0  /* a pure fluid, by its reference equation of state */
#define REFDLL_FLUID_BLEND 1 /* a blend, by the mixture model of its components */

/* Where a field name came from (refdll_field_name). */
#define REFDLL_FIELD_NUMBERED 0 /* "field N": the engine names no such field */
#define REFDLL_FIELD_NAMED 1    /* the engine's own name */

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, "MAJOR.MINOR.PATCH", to compare with REFDLL_VERSION. */
REFDLL_EXPORT const char* refdll_version(void);

/* The handle of `name`, as refdll_load gives it, from the same registry: the
 * handle is the one refdll_load returns for that name, before or after. A load
 * that fails returns null and writes refdll_load's message with the name filled
 * in, then why, in the platform's words where it has some, and the file name
 * tried: "Error loading refrigerant library R134a: R134a.dll: cannot open shared
 * object file: No such file or directory (file R134a.dll)". It never ends the
 * process. A null name fails as "(null)". */
REFDLL_EXPORT refdll_handle* refdll_try_load(const char* name, char* message, size_t message_size);

/* The refrigerant libraries that this build of refdll makes, numbered 0 to
 * refdll_fluid_count() - 1: the pure fluids, then the blends, each in natural
 * order of their names. refdll_fluid_name gives the name to load ("R134a",
 * "R1234ze(E)", "R410A"), NULL for an index that is none. The list is written
 * when refdll is built: it says which libraries were made with it, not which
 * files the library search finds now (refdll_try_load tells that). */
REFDLL_EXPORT int refdll_fluid_count(void);
REFDLL_EXPORT const char* refdll_fluid_name(int index);

/* REFDLL_FLUID_PURE or REFDLL_FLUID_BLEND, or -1 for an index that is none. */
REFDLL_EXPORT int refdll_fluid_kind(int index);

/* The other names the same library is installed under, comma-separated
 * ("propane" for R290), "" where it has none, NULL for an index that is none. */
REFDLL_EXPORT const char* refdll_fluid_aliases(int index);

/* The number of exports (264). */
REFDLL_EXPORT int refdll_export_count(void);

/* The id of the export named `name` ("T_px", "computeSatValues_ph"), or -1. */
REFDLL_EXPORT int refdll_export_id(const char* name);

/* The export's name and engine slot; NULL and -1 for an id that is none. */
REFDLL_EXPORT const char* refdll_export_name(int id);
REFDLL_EXPORT int refdll_export_slot(int id);

/* The export's shape, REFDLL_SHAPE_NUMBER, _COUNT, _TEXT or _RECORD; or -1. */
REFDLL_EXPORT int refdll_export_shape(int id);

/* The number of inputs (0, 1, 2 or 4) and the name of each, in order: the
 * symbols of the name's suffix ("p", "x" for T_px; "Ts", "h" for px_Tsh), or
 * "in1" to "in4" for the four-input exports. -1 and NULL for what is none. */
REFDLL_EXPORT int refdll_export_input_count(int id);
REFDLL_EXPORT const char* refdll_export_input_name(int id, int input);

/* A bundle's record type ("SatRefProperties"); NULL for other shapes. */
REFDLL_EXPORT const char* refdll_export_record(int id);

/* The doubles that refdll_call writes for one state: 1 for a number or count,
 * the doubles the export copies for a record (8 of 14 for computeGenValues_ph
 * and computeGenValues_pT, the whole record otherwise), 0 for text; or -1. */
REFDLL_EXPORT int refdll_export_outputs(int id);

/* 1 when the engine reports a status for the export (every bundle but
 * computeConcentration_px, and x_pv, x_pdTsh, x_ps), 0 when not; or -1. */
REFDLL_EXPORT int refdll_export_has_status(int id);

/* The doubles in a record type, or -1 for a name that is none. */
REFDLL_EXPORT int refdll_record_doubles(const char* record);

/* The name of double `field` (0 for the first) of a record type as the handle's
 * engine calls it, with its unit where the engine gives one ("T [K]"), from
 * the optional getRecordFieldNames of the handle's own library; "field N", N
 * counted from 1, where the library has none or leaves the field unnamed.
 * Returns REFDLL_FIELD_NAMED or REFDLL_FIELD_NUMBERED, or -1 (and an empty
 * name) for a null handle, an unknown record or a field outside it. */
REFDLL_EXPORT int refdll_field_name(refdll_handle* handle, const char* record, int field,
                                    char* name, size_t name_size);

/* Calls export `id` once: its refdll_export_input_count(id) inputs from
 * `inputs` (which may be NULL when it takes none), and writes its
 * refdll_export_outputs(id) outputs to `outputs`: the result, or the record as
 * the export would copy it to the host. Returns the status: 0, the engine's
 * (a record is written whatever the status), REFDLL_STATUS_EXCEPTION when the
 * engine threw (every output NaN), or REFDLL_STATUS_INVALID (nothing called or
 * written). Nothing the engine throws passes this function.
 *
 * Where the state has no value (a nonzero status, or a NaN result), the
 * message says why, worked out from the inputs and the engine's own limits:
 * "T = 20 K is below Tlow = 169.85 K of R134a", "p = 8 MPa is at or above the
 * critical pressure pc = 4.05928 MPa of R134a: no quality", "R410A: viscosity
 * is not modelled for blends", or "R134a has no state at p = 300 kPa, h = ...".
 * That asks the engine for its limits after the call; with no message buffer
 * (NULL and 0) nothing is asked and the engine is called once. */
REFDLL_EXPORT int refdll_call(refdll_handle* handle, int id, const double* inputs, double* outputs,
                              char* message, size_t message_size);

/* refdll_call over `count` states in one call: state i takes its inputs from
 * inputs[i * n_in ...] and writes its outputs to outputs[i * n_out ...], where
 * n_in and n_out are the export's input and output counts, and its status to
 * statuses[i]; none of the three may be NULL (inputs may where n_in is 0).
 * With a count of 0 it calls nothing. A state whose engine call throws gets
 * REFDLL_STATUS_EXCEPTION and NaN outputs, and the states after it still run;
 * the message tells of the first, or else why the first state without a
 * value has none ("state 17: ..."). Returns the first nonzero status of the
 * states, 0 when all are 0, or REFDLL_STATUS_INVALID with nothing called. */
REFDLL_EXPORT int refdll_call_batch(refdll_handle* handle, int id, size_t count,
                                    const double* inputs, double* outputs, int* statuses,
                                    char* message, size_t message_size);

/* Calls a text export (getName, getVersionInfo, getUnitInfo, getFldFileInfo,
 * getRefComposition) and sets *text to its text, which the engine owns and
 * keeps while it lives (NULL if the engine gives none). Returns 0,
 * REFDLL_STATUS_EXCEPTION (*text NULL) or REFDLL_STATUS_INVALID. */
REFDLL_EXPORT int refdll_text(refdll_handle* handle, int id, const char** text, char* message,
                              size_t message_size);

#ifdef __cplusplus
}
#endif

#endif /* REFDLL_API_REFDLL_HOST_H */
