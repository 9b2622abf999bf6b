// The stored form of a Torvane 3.5 message, as the rescue of a damaged
// ".trm" mailbox recognises and proves it (docs/payload-formats.md): block 1
// with its length, at least 15 lines of which lines 13 to 15 are the flags
// "0" or "1"; a date between the years 1900 and 9999; a block 2 whose first
// line is there; no control character in either block but tab, CR, LF and
// form feed (mail text holds none); and the item's last byte a
// line end, as the 3.5 program wrote every line. An item that the decoder
// would read but that breaks one of these is not proved whole.
//
// Stateless and safe from any thread; each proof is the caller's.
#pragma once

#include "qdb/QDBRescue.h"

namespace mail {

class TR3StoredForm final : public qdb::TItemForm {
 public:
  std::unique_ptr<qdb::TItemProof> StartProof() const override;
  // What the conversion takes of one message (kLargestMessageItem).
  int64_t LargestItem() const override;
  std::optional<int64_t> HeaderEnd(const TPeek& peek, int64_t available) const override;
};

}  // namespace mail
