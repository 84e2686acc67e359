/*
 * Collects one label per double in record order, putting a one-based "field N" wherever
 * refdll_field_name returns a negative number, so the list has count entries.
 */
#include "tools/field_names.h"

#include "api/refdll_host.h"

namespace cli {

std::vector<std::string> field_labels(refdll_handle* handle, const char* record_type, int count) {
  std::vector<std::string> labels;
  for (int field = 0; field < count; ++field) {
    char name[256];
    if (refdll_field_name(handle, record_type, field, name, sizeof name) < 0) {
      labels.push_back("field " + std::to_string(field + 1));
    } else {
      labels.emplace_back(name);
    }
  }
  return labels;
}

}  // namespace cli
