#include "Inspection.h"

#include <exception>

#include "ItemSinks.h"

namespace qdbtool {
namespace {

bool Inside(const qdb::TIndex& entry, int64_t dataSize) {
  return entry.Offset >= 0 && entry.StoredSize >= 0 &&
         static_cast<int64_t>(entry.Offset) + entry.StoredSize <= dataSize;
}

}  // namespace

int64_t InspectItems(qdb::TQDB& db, const std::string& file,
                     const std::function<bool(const std::string& fault)>& report) {
  int64_t faults = 0;
  const auto tell = [&](const std::string& fault) {
    ++faults;
    return report(fault);
  };
  if (db.KeysResorted() && !tell("The keys of " + file + " are not in order")) return faults;
  std::string value;
  for (int32_t i = 0; i < db.InternalCount(); ++i) {
    const std::string key = db.InternalKeyAt(i);
    if (!Inside(db.InternalEntryAt(i), db.DataSize())) {
      if (!tell("The internal item '" + key + "' lies outside the data section")) return faults;
      continue;
    }
    try {
      db.ReadInternalItem(key, value);
    } catch (const std::exception& e) {
      if (!tell("The internal item '" + key + "' cannot be read: " + e.what())) return faults;
    }
  }
  for (int32_t i = 0; i < db.Count(); ++i) {
    const std::string key = db.KeyAt(i);
    if (!Inside(db.EntryAt(i), db.DataSize())) {
      if (!tell("The item '" + key + "' lies outside the data section")) return faults;
      continue;
    }
    db.SetItemIndex(i);
    CountingSink counter;
    try {
      db.ReadItemInto(counter);
    } catch (const std::exception& e) {
      if (!tell("The item '" + key + "' cannot be read: " + e.what())) return faults;
    }
  }
  return faults;
}

}  // namespace qdbtool
