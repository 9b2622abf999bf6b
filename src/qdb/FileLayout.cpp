#include "qdb/FileLayout.h"

#include "qdb/QDBFormat.h"
#include "qdb/SectionIO.h"

namespace qdb {

namespace {

std::string_view FieldText(const uint8_t* field) {
  return {reinterpret_cast<const char*>(field), kMarkerSize};
}

// True when the index marker stands at `offset` of the file.
bool IndexMarkerAt(platform::OsFile& file, int64_t offset, int64_t fileSize) {
  if (offset < 0 || offset + kMarkerSize + kLengthSize > fileSize) return false;
  char marker[kMarkerSize];
  return file.Seek(offset, platform::SeekOrigin::Begin) == offset &&
         file.Read(marker, kMarkerSize) == kMarkerSize &&
         std::string_view(marker, kMarkerSize) == kIndexMarker;
}

// A file written unprotected with a data section of exactly the ambiguous
// length begins like a protected one. Only when the protected reading cannot
// fit while the unprotected one does is it read as unprotected.
bool LooksUnprotected(platform::OsFile& file, int64_t fileSize) {
  const int64_t unprotectedMarker = kMarkerSize + kLengthSize + kAmbiguousDataLength;
  if (!IndexMarkerAt(file, unprotectedMarker, fileSize)) return false;
  uint8_t length[kLengthSize];
  const int64_t lengthAt = 2 * kMarkerSize + static_cast<int64_t>(kDigestSize);
  bool protectedFits = false;
  if (file.Seek(lengthAt, platform::SeekOrigin::Begin) == lengthAt &&
      file.Read(length, kLengthSize) == kLengthSize) {
    const int64_t d = GetInt32(length);
    protectedFits = d >= 0 && IndexMarkerAt(file, lengthAt + kLengthSize + d, fileSize);
  }
  return !protectedFits;
}

}  // namespace

TFileLayout ReadFileLayout(platform::OsFile& file, int64_t fileSize, std::string_view fileName) {
  TFileLayout layout;
  uint8_t field[kMarkerSize];
  if (file.Seek(0, platform::SeekOrigin::Begin) != 0 ||
      !ReadExactly(file, field, kMarkerSize, fileName) || FieldText(field) != kSignature ||
      !ReadExactly(file, field, kLengthSize, fileName)) {
    RaiseNotValid(fileName);
  }
  // The field after the signature is the data length, or the password marker.
  int64_t lengthAt = kMarkerSize;
  if (FieldText(field) == kPasswordMarker && !LooksUnprotected(file, fileSize)) {
    layout.Protected = true;
    layout.DigestOffset = 2 * kMarkerSize;
    lengthAt = layout.DigestOffset + static_cast<int64_t>(kDigestSize);
    if (file.Seek(lengthAt, platform::SeekOrigin::Begin) != lengthAt ||
        !ReadExactly(file, field, kLengthSize, fileName)) {
      RaiseNotValid(fileName);
    }
  }
  layout.DataOffset = lengthAt + kLengthSize;
  layout.DataSize = GetInt32(field);
  const int64_t markerAt = layout.DataOffset + layout.DataSize;
  if (layout.DataSize < 0 || markerAt + kMarkerSize + kLengthSize > fileSize ||
      file.Seek(markerAt, platform::SeekOrigin::Begin) != markerAt ||
      !ReadExactly(file, field, kMarkerSize, fileName) || FieldText(field) != kIndexMarker ||
      !ReadExactly(file, field, kLengthSize, fileName)) {
    RaiseNotValid(fileName);
  }
  layout.IndexOffset = markerAt + kMarkerSize + kLengthSize;
  layout.IndexSize = GetInt32(field);
  if (layout.IndexSize < 0 || layout.IndexOffset + layout.IndexSize > fileSize) {
    RaiseNotValid(fileName);
  }
  return layout;
}

std::optional<TStoredIndex> ReadStoredIndex(platform::Env& env,
                                            const std::string& fileName) noexcept {
  try {
    platform::OsFile file;
    int64_t fileSize = 0;
    if (env.OpenRegular(file, fileName, fileSize) != 0) return std::nullopt;
    const TFileLayout layout = ReadFileLayout(file, fileSize, fileName);
    // Everything before the data section, then everything from the index
    // marker to the index section's end.
    const int64_t markerAt = layout.DataOffset + layout.DataSize;
    const int64_t tail = layout.IndexOffset + layout.IndexSize - markerAt;
    std::string bytes(static_cast<size_t>(layout.DataOffset + tail), '\0');
    if (file.Seek(0, platform::SeekOrigin::Begin) != 0 ||
        !ReadExactly(file, bytes.data(), layout.DataOffset, fileName) ||
        file.Seek(markerAt, platform::SeekOrigin::Begin) != markerAt ||
        !ReadExactly(file, bytes.data() + layout.DataOffset, tail, fileName)) {
      return std::nullopt;
    }
    return TStoredIndex{layout.Protected, TextDigest(bytes)};
  } catch (...) {
    // An unreadable file, or one too large to hold its index in memory.
    return std::nullopt;
  }
}

}  // namespace qdb
