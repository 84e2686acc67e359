/*
 * Builds the comma-separated field names of a record from the same .def lists that order its
 * fields, so names and values line up by position.
 */
#include "engines/exports/records.h"

#include <cstring>
#include <string>

namespace refeng {
namespace {

std::string names_of(const Quantity* list, int count) {
  std::string names;
  for (int i = 0; i < count; ++i) {
    if (i > 0) names += ',';
    names += field_label(list[i]);
  }
  return names;
}

}  // namespace

const char* field_label(Quantity q) {
  // The enum Quantity is generated from the same quantities.def, so an enumerator's value is its
  // index here.
  static const char* const labels[] = {
#define QUANTITY(id, label, unit) label " [" unit "]",
#include "engines/exports/quantities.def"
  };
  return labels[q];
}

const char* record_field_names(const char* record_type) {
  if (record_type == nullptr) return nullptr;
  struct Named {
    const char* record;
    std::string names;
  };
  // Built once, on the first call; the pointers returned into these strings stay valid until the
  // program's static objects are destroyed.
  static const Named table[] = {
#define RECORD_FIELDS(Record, ...) \
  {#Record, names_of(field_lists::Record, Fields<RefrigerantProperties::Record>::count)},
#include "engines/exports/record_fields.def"
      {"ConcentrationProperties",
       "liquid mass fraction 1 [kg/kg],,,,,,,,,,,,,,,,,,,,vapour mass fraction 1 "
       "[kg/kg],,,,,,,,,,,,,"
       ",,,,,,"},
  };
  for (const Named& entry : table) {
    if (std::strcmp(entry.record, record_type) == 0) return entry.names.c_str();
  }
  return nullptr;
}

}  // namespace refeng
