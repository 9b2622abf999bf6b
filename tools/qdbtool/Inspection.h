// The faults `verify` and `check` look for in an open database: keys out of
// order, entries outside the data section, items that cannot be read in
// full, compressed items that do not expand.
#pragma once

#include <functional>
#include <string>

#include "qdb/QDB.h"

namespace qdbtool {

// Reads every internal and ordinary item of `db` (opened from `file`) and
// tells `report` each fault as one line naming the item; inspection stops
// early when `report` returns false. The number of faults told.
int64_t InspectItems(qdb::TQDB& db, const std::string& file,
                     const std::function<bool(const std::string& fault)>& report);

}  // namespace qdbtool
