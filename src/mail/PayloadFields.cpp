#include "mail/PayloadFields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/LittleEndian.h"

namespace mail {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Block 1's lines 11 to 16 (counted from 1) are the message's flags.
constexpr size_t kFirstFlagLine = 11;
constexpr size_t kLastFlagLine = 16;

// Reads a payload from its start, refusing to step past its end.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view payload) : rest_(payload) {}
  bool Take(size_t count, std::string_view& bytes) {
    if (count > rest_.size()) return false;
    bytes = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return true;
  }
  bool TakeLength(size_t& length) {
    std::string_view bytes;
    if (!Take(4, bytes)) return false;
    const int32_t value = platform::LoadInt32LE(bytes.data());
    if (value < 0) return false;
    length = static_cast<size_t>(value);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool SplitBlock1(std::string_view block, std::vector<PayloadField>& fields) {
  size_t line = 0;
  while (!block.empty()) {
    const size_t end = block.find(kLineEnd);
    if (end == std::string_view::npos) return false;
    ++line;
    fields.push_back({"block 1 line " + std::to_string(line), block.substr(0, end),
                      line < kFirstFlagLine || line > kLastFlagLine});
    block.remove_prefix(end + kLineEnd.size());
  }
  return true;
}

// The boundary line, the leading lines, the boundary line again and the
// trailing lines; the boundary itself is left out.
bool SplitBlock2(std::string_view block, std::vector<PayloadField>& fields) {
  const size_t firstEnd = block.find(kLineEnd);
  if (firstEnd == std::string_view::npos || firstEnd == 0) return false;
  const std::string boundaryLine = std::string(block.substr(0, firstEnd)) + std::string(kLineEnd);
  const std::string_view rest = block.substr(boundaryLine.size());
  // The second boundary line starts a line: the leading lines each end in CR LF.
  size_t at = 0;
  for (;;) {
    at = rest.find(boundaryLine, at);
    if (at == std::string_view::npos) return false;
    if (at == 0 ||
        (at >= kLineEnd.size() && rest.substr(at - kLineEnd.size(), kLineEnd.size()) == kLineEnd)) {
      break;
    }
    ++at;
  }
  fields.push_back({"leading lines", rest.substr(0, at), false});
  fields.push_back({"trailing lines", rest.substr(at + boundaryLine.size()), false});
  return true;
}

// The fields of fixed size between the two blocks.
struct FixedField {
  const char* name;
  size_t size;
  bool identifies;
};
constexpr FixedField kFixedFields[] = {{"date", 8, true}, {"extra", 4, false}, {"size", 4, false}};

void AppendField(std::string& out, std::string_view bytes) {
  char length[8];
  const uint64_t size = bytes.size();
  std::memcpy(length, &size, sizeof length);
  out.append(length, sizeof length);
  out.append(bytes);
}

}  // namespace

std::optional<std::vector<PayloadField>> SplitPayload(std::string_view payload) {
  std::vector<PayloadField> fields;
  PayloadReader reader(payload);
  size_t length = 0;
  std::string_view bytes;
  if (!reader.TakeLength(length) || !reader.Take(length, bytes) || !SplitBlock1(bytes, fields)) {
    return std::nullopt;
  }
  for (const FixedField& field : kFixedFields) {
    if (!reader.Take(field.size, bytes)) return std::nullopt;
    fields.push_back({field.name, bytes, field.identifies});
  }
  if (!reader.TakeLength(length) || !reader.Take(length, bytes) || !SplitBlock2(bytes, fields)) {
    return std::nullopt;
  }
  for (int attachment = 1; !reader.AtEnd(); ++attachment) {
    size_t dataLength = 0;
    size_t nameLength = 0;
    std::string_view name;
    std::string_view data;
    if (!reader.TakeLength(dataLength) || !reader.TakeLength(nameLength) ||
        !reader.Take(nameLength, name) || !reader.Take(dataLength, data)) {
      return std::nullopt;
    }
    const std::string prefix = "attachment " + std::to_string(attachment);
    fields.push_back({prefix + " name", name, false});
    fields.push_back({prefix + " bytes", data, false});
  }
  return fields;
}

std::string FirstDifferingField(const std::vector<PayloadField>& a,
                                const std::vector<PayloadField>& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i].name != b[i].name) return a[i].name;
    if (a[i].bytes != b[i].bytes) return a[i].name;
  }
  if (a.size() != b.size()) return a.size() > common ? a[common].name : b[common].name;
  return {};
}

PayloadDigests DigestPayload(std::string_view payload, std::string& scratch) {
  const auto fields = SplitPayload(payload);
  if (!fields) {
    // Tagged so that no laid-out payload's fields digest to the same text.
    scratch.assign("raw");
    scratch.append(payload);
    const platform::ContentHash raw = platform::HashContent(scratch);
    return {raw, raw};
  }
  PayloadDigests digests;
  scratch.clear();
  for (const PayloadField& field : *fields) {
    if (field.identifies) AppendField(scratch, field.bytes);
  }
  digests.identity = platform::HashContent(scratch);
  scratch.clear();
  for (const PayloadField& field : *fields) {
    AppendField(scratch, field.name);
    AppendField(scratch, field.bytes);
  }
  digests.content = platform::HashContent(scratch);
  return digests;
}

}  // namespace mail
