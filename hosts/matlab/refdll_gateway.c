/* The MEX gateway of the refdll package for MATLAB and GNU Octave: the host
 * API behind one function, which the package's .m files call. It builds with
 * MATLAB's `mex` and with `mkoctfile --mex`, and uses only the C API both
 * have.
 *
 *   handle = refdll_gateway('load', name)            error refdll:load
 *   result = refdll_gateway('call', handle, id, errors, in1, ..., inN)
 *   labels = refdll_gateway('fields', handle, record)
 *   names  = refdll_gateway('fluids')
 *   text   = refdll_gateway('version')
 *
 * 'call' takes the export's inputs as doubles: scalars, or arrays of one size
 * beside scalars, all states in one refdll_call_batch. It gives an array of
 * that size, a struct of such arrays for a record (fields named after the
 * engine's), a number for a count, a char row for a text. A state without a
 * value (a nonzero status, or a NaN) raises refdll:state with the host API's
 * reason, unless errors is 'nan', which leaves NaN there. */

#include <ctype.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mex.h"
#include "refdll_host.h"

#define MESSAGE_SIZE 1024
#define FIELD_NAME_SIZE 64 /* MATLAB's longest name is 63 characters */
#define MAX_FIELDS 64
#define MAX_INPUTS 4
#define NO_STATUS_NAN (-1002) /* the status of a NaN that came with no status */

/* The field names of a record type for one handle, kept once made. */
struct Fields {
  refdll_handle* handle;
  const char* record; /* refdll_export_record's text: one pointer per type */
  int count;
  char names[MAX_FIELDS][FIELD_NAME_SIZE];
};

#define MAX_FIELD_SETS 128
static struct Fields field_sets[MAX_FIELD_SETS];
static int field_set_count = 0;

/* Raises the error `id` with the message as given, through MATLAB's own
 * error(struct), which (unlike mexErrMsgIdAndTxt in Octave) puts no prefix
 * before it. */
static void raise(const char* id, const char* format, ...) {
  static const char* keys[2] = {"identifier", "message"};
  char message[2 * MESSAGE_SIZE];
  mxArray* error;
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  error = mxCreateStructMatrix(1, 1, 2, keys);
  mxSetField(error, 0, "identifier", mxCreateString(id));
  mxSetField(error, 0, "message", mxCreateString(message));
  mexCallMATLAB(0, NULL, 1, &error, "error");
  mexErrMsgIdAndTxt(id, "%s", message); /* not reached: error() does not return */
}

/* The host API's reason for a state of a batch without its "state N: ". */
static const char* reason_of(const char* message) {
  const char* digits;
  if (strncmp(message, "state ", 6) != 0) return message;
  digits = message + 6;
  digits += strspn(digits, "0123456789");
  return digits > message + 6 && strncmp(digits, ": ", 2) == 0 ? digits + 2 : message;
}

static void text_of(const mxArray* array, char* text, size_t size, const char* what) {
  if (!mxIsChar(array) || mxGetString(array, text, (mwSize)size) != 0) {
    raise("refdll:input", "%s must be a char row of fewer than %d characters", what, (int)size);
  }
}

static refdll_handle* handle_of(const mxArray* array) {
  refdll_handle* handle;
  if (!mxIsUint64(array) || mxGetNumberOfElements(array) != 1) {
    raise("refdll:input", "no handle: load a fluid with refdll.load");
  }
  memcpy(&handle, mxGetData(array), sizeof handle);
  if (handle == NULL) raise("refdll:input", "the handle is null");
  return handle;
}

/* A MATLAB name for a field: the engine's name before its unit with every run
 * of other characters made one '_', or field_N where that is no name, is
 * taken, or looks like another field's field_N. */
static void field_name(const char* label, int number, struct Fields* fields) {
  char* name = fields->names[number - 1];
  size_t length = 0;
  int gap = 0, other;
  const char* c;
  for (c = label; *c != '\0' && *c != '['; ++c) {
    if (isalnum((unsigned char)*c) || *c == '_') {
      if (gap && length > 0 && length < FIELD_NAME_SIZE - 1) name[length++] = '_';
      gap = 0;
      if (length < FIELD_NAME_SIZE - 1) name[length++] = *c;
    } else {
      gap = 1;
    }
  }
  while (length > 0 && name[length - 1] == '_') --length;
  name[length] = '\0';
  if (length == 0 || length == FIELD_NAME_SIZE - 1 || !isalpha((unsigned char)name[0]) ||
      (strncmp(name, "field_", 6) == 0 && strspn(name + 6, "0123456789") == length - 6)) {
    sprintf(name, "field_%d", number);
    return;
  }
  for (other = 0; other < number - 1; ++other) {
    if (strcmp(fields->names[other], name) == 0) {
      sprintf(name, "field_%d", number);
      return;
    }
  }
}

static const struct Fields* fields_of(refdll_handle* handle, const char* record, int count) {
  struct Fields* fields;
  char label[256];
  int i;
  for (i = 0; i < field_set_count; ++i) {
    if (field_sets[i].handle == handle && field_sets[i].record == record) return &field_sets[i];
  }
  if (count > MAX_FIELDS) raise("refdll:input", "%s has too many fields", record);
  fields = field_set_count < MAX_FIELD_SETS ? &field_sets[field_set_count++] : &field_sets[0];
  fields->handle = handle;
  fields->record = record;
  fields->count = count;
  for (i = 0; i < count; ++i) {
    refdll_field_name(handle, record, i, label, sizeof label);
    field_name(label, i + 1, fields);
  }
  return fields;
}

static void load(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char name[1024], message[MESSAGE_SIZE];
  refdll_handle* handle;
  if (nrhs != 2 || nlhs > 1) raise("refdll:input", "usage: load, name");
  text_of(prhs[1], name, sizeof name, "the fluid's name");
  handle = refdll_try_load(name, message, sizeof message);
  if (handle == NULL) {
    char close[256];
    if (refdll_fluid_suggestions(name, close, sizeof close) > 0) {
      raise("refdll:load", "%s; did you mean %s?", message, close);
    }
    raise("refdll:load", "%s", message);
  }
  plhs[0] = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
  memcpy(mxGetData(plhs[0]), &handle, sizeof handle);
}

/* Describes the failed states of a call as its error message. */
static void fail(int id, const mxArray* const* inputs, int n_in, size_t count, size_t first,
                 size_t failed, const char* reason) {
  char shown[512] = "";
  size_t used = 0;
  int i;
  const char* name = refdll_export_name(id);
  if (count == 1) {
    for (i = 0; i < n_in && used < sizeof shown - 64; ++i) {
      used += (size_t)sprintf(shown + used, "%s%s=%.15g", i > 0 ? ", " : "",
                              refdll_export_input_name(id, i), mxGetPr(inputs[i])[0]);
    }
    raise("refdll:state", "%s(%s): %s", name, shown, reason_of(reason));
  }
  raise("refdll:state", "%s: %lu of %lu states failed, the first at index %lu: %s", name,
        (unsigned long)failed, (unsigned long)count, (unsigned long)first + 1, reason_of(reason));
}

static int same_size(const mxArray* a, const mxArray* b) {
  mwSize rank = mxGetNumberOfDimensions(a), d;
  if (rank != mxGetNumberOfDimensions(b)) return 0;
  for (d = 0; d < rank; ++d) {
    if (mxGetDimensions(a)[d] != mxGetDimensions(b)[d]) return 0;
  }
  return 1;
}

static void call_text(mxArray* plhs[], refdll_handle* handle, int id) {
  char message[MESSAGE_SIZE];
  const char* text = NULL;
  int status = refdll_text(handle, id, &text, message, sizeof message);
  if (status != 0) {
    raise("refdll:state", "%s: %s", refdll_export_name(id), message);
  }
  plhs[0] = mxCreateString(text != NULL ? text : "");
}

static void call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char errors[8], message[MESSAGE_SIZE];
  refdll_handle* handle;
  int id, n_in, n_out, shape, i, j, nan_mode, status, shaped_input = 0;
  const mxArray* inputs[MAX_INPUTS];
  const mxArray* shaped = NULL;
  size_t count = 1, state, first = 0, failed = 0;
  double *in, *out;
  int* statuses;
  if (nrhs < 4 || nlhs > 1) raise("refdll:input", "usage: call, handle, id, errors");
  handle = handle_of(prhs[1]);
  id = (int)mxGetScalar(prhs[2]);
  text_of(prhs[3], errors, sizeof errors, "errors");
  nan_mode = strcmp(errors, "nan") == 0;
  shape = refdll_export_shape(id);
  n_in = refdll_export_input_count(id);
  n_out = refdll_export_outputs(id);
  if (shape < 0) raise("refdll:input", "no export has the id %d", id);
  if (nrhs - 4 != n_in) {
    raise("refdll:input", "%s takes %d inputs, not %d", refdll_export_name(id), n_in, nrhs - 4);
  }
  if (shape == REFDLL_SHAPE_TEXT) {
    call_text(plhs, handle, id);
    return;
  }
  for (i = 0; i < n_in; ++i) {
    inputs[i] = prhs[4 + i];
    if (!mxIsDouble(inputs[i]) || mxIsComplex(inputs[i]) || mxIsSparse(inputs[i])) {
      raise("refdll:input", "%s: %s must be real doubles", refdll_export_name(id),
            refdll_export_input_name(id, i));
    }
    if (mxGetNumberOfElements(inputs[i]) == 1) continue;
    if (shaped == NULL) {
      shaped = inputs[i];
      shaped_input = i;
      count = mxGetNumberOfElements(inputs[i]);
    } else if (!same_size(inputs[i], shaped)) {
      /* A row beside a column is refused, not expanded to a grid. */
      raise("refdll:input", "%s: %s is not the size of %s", refdll_export_name(id),
            refdll_export_input_name(id, i), refdll_export_input_name(id, shaped_input));
    }
  }
  in = (double*)mxMalloc((count * (size_t)n_in + 1) * sizeof *in);
  out = (double*)mxMalloc((count * (size_t)n_out + 1) * sizeof *out);
  statuses = (int*)mxMalloc((count + 1) * sizeof *statuses);
  for (i = 0; i < n_in; ++i) {
    const double* values = mxGetPr(inputs[i]);
    int scalar = mxGetNumberOfElements(inputs[i]) == 1;
    for (state = 0; state < count; ++state) in[state * n_in + i] = values[scalar ? 0 : state];
  }
  status = refdll_call_batch(handle, id, count, in, out, statuses, message, sizeof message);
  if (status == REFDLL_STATUS_INVALID) {
    raise("refdll:input", "%s: %s", refdll_export_name(id), message);
  }
  for (state = 0; state < count; ++state) {
    if (statuses[state] == 0 && shape != REFDLL_SHAPE_RECORD && isnan(out[state])) {
      statuses[state] = NO_STATUS_NAN;
    }
    if (statuses[state] != 0) {
      if (failed++ == 0) first = state;
      if (nan_mode) {
        for (j = 0; j < n_out; ++j) out[state * n_out + j] = mxGetNaN();
      }
    }
  }
  if (failed > 0 && !nan_mode) fail(id, inputs, n_in, count, first, failed, message);
  {
    const mwSize* dims = shaped != NULL ? mxGetDimensions(shaped) : NULL;
    mwSize scalar_dims[2] = {1, 1};
    mwSize rank = shaped != NULL ? mxGetNumberOfDimensions(shaped) : 2;
    if (dims == NULL) dims = scalar_dims;
    if (shape == REFDLL_SHAPE_RECORD) {
      const struct Fields* fields = fields_of(handle, refdll_export_record(id), n_out);
      const char* names[MAX_FIELDS];
      for (j = 0; j < n_out; ++j) names[j] = fields->names[j];
      plhs[0] = mxCreateStructMatrix(1, 1, n_out, names);
      for (j = 0; j < n_out; ++j) {
        mxArray* field = mxCreateNumericArray(rank, dims, mxDOUBLE_CLASS, mxREAL);
        double* values = mxGetPr(field);
        for (state = 0; state < count; ++state) values[state] = out[state * n_out + j];
        mxSetFieldByNumber(plhs[0], 0, j, field);
      }
    } else {
      plhs[0] = mxCreateNumericArray(rank, dims, mxDOUBLE_CLASS, mxREAL);
      memcpy(mxGetPr(plhs[0]), out, count * sizeof *out);
    }
  }
  mxFree(in);
  mxFree(out);
  mxFree(statuses);
}

static void fields(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char record[128], label[256];
  refdll_handle* handle;
  int count, i;
  if (nrhs != 3 || nlhs > 1) raise("refdll:input", "usage: fields, handle, record");
  handle = handle_of(prhs[1]);
  text_of(prhs[2], record, sizeof record, "the record type");
  count = refdll_record_doubles(record);
  if (count < 0) raise("refdll:input", "no record type %s", record);
  plhs[0] = mxCreateCellMatrix(1, (mwSize)count);
  for (i = 0; i < count; ++i) {
    refdll_field_name(handle, record, i, label, sizeof label);
    mxSetCell(plhs[0], i, mxCreateString(label));
  }
}

static void fluids(int nlhs, mxArray* plhs[], int nrhs) {
  int count = refdll_fluid_count(), i;
  if (nrhs != 1 || nlhs > 1) raise("refdll:input", "usage: fluids");
  plhs[0] = mxCreateCellMatrix((mwSize)count, 1);
  for (i = 0; i < count; ++i) mxSetCell(plhs[0], i, mxCreateString(refdll_fluid_name(i)));
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char command[16];
  if (nrhs < 1) raise("refdll:input", "usage: refdll_gateway(command, ...)");
  text_of(prhs[0], command, sizeof command, "the command");
  if (strcmp(command, "call") == 0) {
    call(nlhs, plhs, nrhs, prhs);
  } else if (strcmp(command, "load") == 0) {
    load(nlhs, plhs, nrhs, prhs);
  } else if (strcmp(command, "fields") == 0) {
    fields(nlhs, plhs, nrhs, prhs);
  } else if (strcmp(command, "fluids") == 0) {
    fluids(nlhs, plhs, nrhs);
  } else if (strcmp(command, "version") == 0) {
    plhs[0] = mxCreateString(refdll_version());
  } else {
    raise("refdll:input", "no command %s", command);
  }
}
