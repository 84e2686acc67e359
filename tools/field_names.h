// The names of a record's doubles, for labelling what the command-line host
// prints: as the refrigerant library's optional getRecordFieldNames export
// (engine/refrigerant.h) names them, "field N" where it names none.
#ifndef REFDLL_TOOLS_FIELD_NAMES_H
#define REFDLL_TOOLS_FIELD_NAMES_H

#include <string>
#include <vector>

#include "api/refdll.h"

namespace cli {

// Labels of the first `count` doubles of `record_type` as the library behind
// `handle` names them: through the host API's refdll_field_name, which asks
// the very file that refdll_load loaded for the handle, and nothing it
// depends on.
std::vector<std::string> field_labels(refdll_handle* handle, const char* record_type, int count);

}  // namespace cli

#endif  // REFDLL_TOOLS_FIELD_NAMES_H
