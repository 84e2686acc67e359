// The names of a record's doubles, for labelling what the command-line host
// prints: from the refrigerant library's optional getRecordFieldNames export
// (engine/refrigerant.h), "field N" where it names none.
#ifndef REFDLL_TOOLS_FIELD_NAMES_H
#define REFDLL_TOOLS_FIELD_NAMES_H

#include <string>
#include <vector>

namespace cli {

// Labels of the first `count` doubles of `record_type` as the library of the
// refrigerant `name` names them. The library must already be loaded by
// refdll_load: the labels come from that same file, "<name>.dll" as the loader
// opened it, and from nothing it depends on. What that export throws ends the
// tool with status 3.
std::vector<std::string> field_labels(const std::string& name, const char* record_type, int count);

}  // namespace cli

#endif  // REFDLL_TOOLS_FIELD_NAMES_H
