// The fields of a 3.6 mailbox item's payload, read back: what a run wrote
// for a message, split so that two payloads can be compared field by field
// without the boundary, which a run makes from the clock.
//
// The payload may come from anywhere (another program, a damaged file): a
// payload that does not hold the layout is told apart, never read past its end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ContentHash.h"

namespace mail {

struct PayloadField {
  std::string name;        // "block 1 line 3", "date", "leading lines", "attachment 2 name", ...
  std::string_view bytes;  // within the payload
  // One of the fields that name a message whatever a user did to it since:
  // the text lines of block 1 (not its flags) and the date.
  bool identifies = false;
};

// The fields in the order written, the boundary lines and the length fields
// that only count them left out; nothing when `payload` is not laid out as
// a run writes it.
std::optional<std::vector<PayloadField>> SplitPayload(std::string_view payload);

// The name of the first field in which `a` and `b` differ ("trailing lines",
// "attachment 1 bytes", "the number of attachments"); empty when they hold
// the same fields.
std::string FirstDifferingField(const std::vector<PayloadField>& a,
                                const std::vector<PayloadField>& b);

// Digests of a payload, equal for payloads that differ in their boundary only.
struct PayloadDigests {
  platform::ContentHash content;   // every field
  platform::ContentHash identity;  // the identifying fields
};
// `scratch` is a buffer reused from payload to payload. A payload that is
// not laid out as a run writes it gets digests of its raw bytes, which no
// laid-out payload shares.
PayloadDigests DigestPayload(std::string_view payload, std::string& scratch);

}  // namespace mail
