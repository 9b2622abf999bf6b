// Compiles and matches arbitrary grep patterns, runs the simple matcher on
// the same texts, and matches arbitrary bytes taken as compiled items.
// Input: one flag byte, then the pattern and the key separated by the first
// zero byte (the key empty when there is none).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Collation.h"
#include "qdb/blocks/KeyMatch.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(platform::FoldCase(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool caseSensitive = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view pattern = rest.substr(0, split);
  const std::string_view key = split == std::string_view::npos ? "" : rest.substr(split + 1);

  qdb::TCompiledPattern compiled;
  qdb::CompilePattern(pattern, caseSensitive, compiled);
  Check(compiled.Length >= 2 && compiled.Length <= qdb::kCompiledPatternSize);
  Check(compiled.Items[compiled.Length - 2] == qdb::opEnd);
  Check(compiled.Items[compiled.Length - 1] == 0);
  const bool grep = qdb::GrepMatch(key, pattern, caseSensitive);
  if (!compiled.Valid) Check(grep);
  // Ignoring case, a key and its folded form are the same key.
  if (!caseSensitive) {
    Check(grep == qdb::GrepMatch(Folded(key), pattern, false));
    Check(qdb::SimpleKeyMatch(key, pattern, false) ==
          qdb::SimpleKeyMatch(Folded(key), Folded(pattern), false));
  } else {
    qdb::SimpleKeyMatch(key, pattern, true);
  }

  // The raw bytes taken as items: the matcher must stay within them.
  qdb::TCompiledPattern raw;
  raw.Length =
      pattern.size() < qdb::kCompiledPatternSize ? pattern.size() : qdb::kCompiledPatternSize;
  std::memcpy(raw.Items.data(), pattern.data(), raw.Length);
  raw.AnchoredStart = (data[0] & 2) != 0;
  raw.WordStart = (data[0] & 4) != 0;
  qdb::MatchCompiled(key, raw, caseSensitive);
  return 0;
}
