// The key matchers behind TQDB's Filter, following the case setting of the
// ordinary keys.
#include "qdb/QDB.h"
#include "qdb/blocks/KeyMatch.h"

namespace qdb {

namespace {

constexpr char kStartAnchor = '<';
constexpr char kEndAnchor = '>';

}  // namespace

bool TQDB::SimpleKeyMatch(std::string_view key, std::string_view pattern) const {
  return qdb::SimpleKeyMatch(key, pattern, KeysCaseSensitive(), kStartAnchor, kEndAnchor);
}

bool TQDB::GrepKeyMatch(std::string_view key, std::string_view pattern) const {
  return GrepMatch(key, pattern, KeysCaseSensitive());
}

}  // namespace qdb
