#include "qdb/Packing.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/FileReplacement.h"
#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/UniqueFile.h"
#include "qdb/AbandonedFiles.h"
#include "qdb/FileErrors.h"
#include "qdb/Password.h"
#include "qdb/QDBErrors.h"
#include "qdb/TempFiles.h"
#include "qdb/blocks/AllocateBuffer.h"
#include "qdb/blocks/Scrambler.h"

namespace qdb {

namespace {

[[noreturn]] void RaiseNotValid(std::string_view fileName) {
  RaiseFileError(kFileErrorText, kMsgNotValid, fileName);
}

// Reads exactly `count` bytes; false when the file ends first.
bool ReadExactly(platform::OsFile& file, void* buffer, int64_t count, std::string_view fileName) {
  const int64_t got = file.Read(buffer, static_cast<size_t>(count));
  if (got < 0) RaiseOsFileError(static_cast<int>(got), fileName);
  return got == count;
}

void WriteAll(platform::OsFile& file, const void* buffer, int64_t count,
              std::string_view fileName) {
  const int64_t put = file.Write(buffer, static_cast<size_t>(count));
  if (put < 0) RaiseOsFileError(static_cast<int>(put), fileName);
  if (put != count) RaiseFileError(kFileErrorDiskFull, {}, fileName);
}

// Deletes a file on every way out unless released.
class FileRemover {
 public:
  explicit FileRemover(std::string name) : name_(std::move(name)) {}
  ~FileRemover() {
    if (!name_.empty()) platform::DeleteFile(name_);
  }
  void Release() { name_.clear(); }

 private:
  std::string name_;
};

// Creates the two working files, open for writing in `data` and `index`.
void CreateWorkingFiles(TWorkingFiles& files, platform::OsFile& data, platform::OsFile& index) {
  platform::Env& env = *files.Env;
  const std::string folder = env.TempFolder();
  const auto create = [&env, &folder](std::string_view prefix, platform::OsFile& holder,
                                      platform::OsFile& file) {
    int error = 0;
    std::string name =
        env.CreateWorkingFile(folder, prefix, platform::WorkingFileUse::Discarded, holder, error);
    if (name.empty()) RaiseOsFileError(error, folder);
    error = env.Open(file, name, platform::OpenMode::ReadWrite);
    if (error != 0) RaiseOsFileError(error, folder);
    return name;
  };
  try {
    files.DataName = create("QDB", files.DataHolder, data);
    files.IndexName = create("QIX", files.IndexHolder, index);
  } catch (...) {
    data.Close();
    DeleteWorkingFiles(files);
    throw;
  }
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

void TransferSection(platform::OsFile& source, platform::OsFile& target, int64_t length,
                     const TDigest* key, std::string_view fileName, int32_t readPiece) {
  if (length <= 0) return;
  if (key == nullptr) {
    const int64_t copied = target.CopyFrom(source, length);
    if (copied < 0) RaiseOsFileError(static_cast<int>(copied), fileName);
    if (copied != length) RaiseNotValid(fileName);
    return;
  }
  // Scrambling is keyed by the position inside the buffer it is given, so a
  // segment must be scrambled whole even when it is read in pieces.
  const int64_t segmentBytes = std::min<int64_t>(length, kSegmentSize);
  std::unique_ptr<uint8_t[]> buffer;
  if (AllocateBuffer(buffer, segmentBytes) < segmentBytes) {
    buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(segmentBytes));
  }
  const int64_t piece = std::max<int32_t>(1, readPiece);
  for (int64_t done = 0; done < length;) {
    const int64_t segment = std::min<int64_t>(length - done, kSegmentSize);
    for (int64_t filled = 0; filled < segment;) {
      const int64_t want = std::min(segment - filled, piece);
      if (!ReadExactly(source, buffer.get() + filled, want, fileName)) RaiseNotValid(fileName);
      filled += want;
    }
    ScrambleBuffer(buffer.get(), segment, *key);
    WriteAll(target, buffer.get(), segment, fileName);
    done += segment;
  }
}

TUnpackResult UnpackFile(platform::OsFile& database, const std::string& fileName,
                         const TPasswordCheck& check, TWorkingFiles& files, bool dataInPlace) {
  TUnpackResult result;
  const int64_t fileSize = database.Size();
  if (fileSize < 0) RaiseOsFileError(static_cast<int>(fileSize), fileName);
  if (database.Seek(0, platform::SeekOrigin::Begin) != 0) RaiseNotValid(fileName);

  uint8_t field[kMarkerSize];
  if (!ReadExactly(database, field, kMarkerSize, fileName) ||
      std::string_view(reinterpret_cast<char*>(field), kMarkerSize) != kSignature) {
    RaiseNotValid(fileName);
  }
  if (!ReadExactly(database, field, kLengthSize, fileName)) RaiseNotValid(fileName);
  TDigest key;
  if (std::string_view(reinterpret_cast<char*>(field), kMarkerSize) == kPasswordMarker &&
      !LooksUnprotected(database, fileSize)) {
    const int64_t digestAt = 2 * kMarkerSize;
    uint8_t stored[kDigestSize];
    if (database.Seek(digestAt, platform::SeekOrigin::Begin) != digestAt ||
        !ReadExactly(database, stored, kDigestSize, fileName)) {
      RaiseNotValid(fileName);
    }
    key = check(TDigest(stored));
    result.Protected = true;
    if (!ReadExactly(database, field, kLengthSize, fileName)) RaiseNotValid(fileName);
  } else if (database.Seek(kMarkerSize + kLengthSize, platform::SeekOrigin::Begin) < 0) {
    RaiseNotValid(fileName);
  }
  const int64_t dataAt = database.Seek(0, platform::SeekOrigin::Current);
  result.DataOffset = dataAt;
  result.DataSize = GetInt32(field);
  if (result.DataSize < 0 || dataAt + result.DataSize + kMarkerSize + kLengthSize > fileSize) {
    RaiseNotValid(fileName);
  }
  const TDigest* scramble = result.Protected ? &key : nullptr;

  platform::OsFile data;
  platform::OsFile index;
  CreateWorkingFiles(files, data, index);
  try {
    result.DataInPlace = dataInPlace && !result.Protected;
    if (!result.DataInPlace) TransferSection(database, data, result.DataSize, scramble, fileName);
    data.Close();
    if (database.Seek(dataAt + result.DataSize, platform::SeekOrigin::Begin) < 0 ||
        !ReadExactly(database, field, kMarkerSize, fileName) ||
        std::string_view(reinterpret_cast<char*>(field), kMarkerSize) != kIndexMarker ||
        !ReadExactly(database, field, kLengthSize, fileName)) {
      RaiseNotValid(fileName);
    }
    result.IndexSize = GetInt32(field);
    const int64_t indexAt = dataAt + result.DataSize + kMarkerSize + kLengthSize;
    if (result.IndexSize < 0 || indexAt + result.IndexSize > fileSize) RaiseNotValid(fileName);
    TransferSection(database, index, result.IndexSize, scramble, fileName);
    index.Close();
  } catch (...) {
    data.Close();
    index.Close();
    DeleteWorkingFiles(files);
    throw;
  }
  return result;
}

namespace {

// Opens a working file and returns its size.
int64_t OpenWorkingFile(platform::Env& env, platform::OsFile& file, const std::string& name,
                        platform::OpenMode mode) {
  const int error = env.Open(file, name, mode);
  if (error != 0) RaiseOsFileError(error, name);
  const int64_t size = file.Size();
  if (size < 0) RaiseOsFileError(static_cast<int>(size), name);
  return size;
}

// Appends the index section: its marker, its length and the entries.
void WriteIndexSection(platform::OsFile& packed, platform::OsFile& index, int64_t indexSize,
                       const TDigest* key, const std::string& fileName) {
  uint8_t indexHeader[kMarkerSize + kLengthSize];
  std::memcpy(indexHeader, kIndexMarker.data(), kMarkerSize);
  PutInt32(indexHeader + kMarkerSize, static_cast<int32_t>(indexSize));
  WriteAll(packed, indexHeader, sizeof indexHeader, fileName);
  TransferSection(index, packed, indexSize, key, fileName);
}

// A working file beside a database stays locked by its holder while it is
// in use, so that a later program can tell it from one a killed program
// left: a named one (the fallback where the file system has no unnamed
// files) for RemoveAbandonedWorkingFiles, an unnamed one for the instant it
// is named beside the database as it is put in place (RemoveAbandonedSiblings).
void MarkInUse(platform::OsFile& holder) {
  if constexpr (kWorkingFilesHeldLocked) {
    if (holder.IsOpen()) holder.Lock(true);
  }
}

// What writers of `fileName` that were killed while putting a new file in
// place left beside it goes before a new one is written. Only while the
// file is there: on Windows a replace cut short between setting the old
// file aside and moving the new one in leaves the old file as a sibling.
void RemoveAbandonedSiblingsOf(const std::string& fileName) {
  if (platform::FileExists(fileName)) platform::RemoveAbandonedSiblings(fileName);
}

// Puts a new file in place of `fileName` once its bytes are all written:
// flushed to disk, given the old file's permissions, and, once
// `beforePutInPlace` has run, renamed over it.
void CommitPackedFile(platform::OsFile& packed, const std::string& packedName,
                      const std::string& fileName, bool mustBeNew,
                      const std::function<void()>& beforePutInPlace) {
  const int error = packed.Sync();
  if (error != 0) RaiseOsFileError(error, fileName);
  packed.Close();
  // The new file was created private; it takes over the old file's permissions.
  platform::GivePermissionsOf(packedName, fileName);
  if (beforePutInPlace) beforePutInPlace();
  if (!platform::CommitWorkingFile(packedName, fileName, mustBeNew)) {
    RaiseFileError(kFileErrorInUse, {}, fileName);
  }
}

// The data section already stands in the new file: append the index
// section, fill in the data length and put the file in place.
void PackInPlace(const std::string& fileName, const TWorkingFiles& files, bool mustBeNew,
                 const std::function<void()>& beforePutInPlace) {
  RemoveAbandonedSiblingsOf(fileName);
  FileRemover remover(files.DataName);
  platform::OsFile packed;
  platform::OsFile index;
  const int64_t fileSize =
      OpenWorkingFile(*files.Env, packed, files.DataName, platform::OpenMode::ReadWrite);
  const int64_t indexSize =
      OpenWorkingFile(*files.Env, index, files.IndexName, platform::OpenMode::ReadOnly);
  if (fileSize < kInPlaceDataOffset) RaiseNotValid(fileName);
  const int64_t dataSize = fileSize - kInPlaceDataOffset;
  // An unreferenced zero byte keeps an unprotected file from reading as protected.
  const bool padData = dataSize == kAmbiguousDataLength;
  const int64_t storedDataSize = dataSize + (padData ? 1 : 0);
  if (storedDataSize > kMaxFieldValue || indexSize > kMaxFieldValue) {
    throw EQDBFileError(platform::FormatMessage(kMsgTooLarge, fileName));
  }

  if (packed.Seek(fileSize, platform::SeekOrigin::Begin) != fileSize) RaiseNotValid(fileName);
  if (padData) WriteAll(packed, "", 1, fileName);
  WriteIndexSection(packed, index, indexSize, nullptr, fileName);

  uint8_t header[kInPlaceDataOffset];
  std::memcpy(header, kSignature.data(), kMarkerSize);
  PutInt32(header + kMarkerSize, static_cast<int32_t>(storedDataSize));
  if (packed.Seek(0, platform::SeekOrigin::Begin) != 0) RaiseNotValid(fileName);
  WriteAll(packed, header, sizeof header, fileName);

  CommitPackedFile(packed, files.DataName, fileName, mustBeNew, beforePutInPlace);
  remover.Release();
  platform::SyncFolder(platform::ExtractFilePath(fileName));
}

}  // namespace

std::string BeginFileInPlace(platform::Env& env, const std::string& fileName,
                             platform::OsFile& holder) {
  platform::OsFile file;
  int error = 0;
  const std::string name =
      env.CreateWorkingFile(platform::ExtractFilePath(fileName), "QDD",
                            platform::WorkingFileUse::Committed, holder, error);
  if (name.empty()) return {};
  MarkInUse(holder);
  // Room for the header, which is written when the data length is known.
  uint8_t header[kInPlaceDataOffset] = {};
  if (env.Open(file, name, platform::OpenMode::ReadWrite) != 0 ||
      file.Write(header, sizeof header) != static_cast<int64_t>(sizeof header)) {
    file.Close();
    platform::DeleteFile(name);
    holder.Close();
    return {};
  }
  return name;
}

void PackFile(const std::string& fileName, const TWorkingFiles& files, const TDigest* key,
              bool mustBeNew, const std::function<void()>& beforePutInPlace) {
  if (files.DataInPlace) {
    // Written in place only while unprotected; a key now would be a fault.
    if (key != nullptr) throw EQDBFileError(platform::FormatMessage(kMsgNotValid, fileName));
    PackInPlace(fileName, files, mustBeNew, beforePutInPlace);
    return;
  }
  RemoveAbandonedSiblingsOf(fileName);
  platform::OsFile data;
  platform::OsFile index;
  const int64_t dataSize =
      OpenWorkingFile(*files.Env, data, files.DataName, platform::OpenMode::ReadOnly);
  const int64_t indexSize =
      OpenWorkingFile(*files.Env, index, files.IndexName, platform::OpenMode::ReadOnly);
  // An unreferenced zero byte keeps an unprotected file from reading as protected.
  const bool padData = key == nullptr && dataSize == kAmbiguousDataLength;
  const int64_t storedDataSize = dataSize + (padData ? 1 : 0);
  if (storedDataSize > kMaxFieldValue || indexSize > kMaxFieldValue) {
    throw EQDBFileError(platform::FormatMessage(kMsgTooLarge, fileName));
  }

  // The holder keeps a new file without a name until it is linked in place.
  platform::OsFile holder;
  platform::OsFile packed;
  const std::string folder = platform::ExtractFilePath(fileName);
  int error = 0;
  const std::string packedName = files.Env->CreateWorkingFile(
      folder, "QDD", platform::WorkingFileUse::Committed, holder, error);
  if (packedName.empty()) RaiseOsFileError(error, fileName);
  FileRemover remover(packedName);
  MarkInUse(holder);
  error = files.Env->Open(packed, packedName, platform::OpenMode::ReadWrite);
  if (error != 0) RaiseOsFileError(error, fileName);

  uint8_t header[2 * kMarkerSize + kDigestSize + kLengthSize];
  size_t used = 0;
  std::memcpy(header, kSignature.data(), kMarkerSize);
  used += kMarkerSize;
  if (key != nullptr) {
    std::memcpy(header + used, kPasswordMarker.data(), kMarkerSize);
    used += kMarkerSize;
    const TDigest stored = StoredDigest(*key);
    std::memcpy(header + used, stored.data(), kDigestSize);
    used += kDigestSize;
  }
  PutInt32(header + used, static_cast<int32_t>(storedDataSize));
  used += kLengthSize;
  WriteAll(packed, header, static_cast<int64_t>(used), fileName);
  TransferSection(data, packed, dataSize, key, fileName);
  if (padData) WriteAll(packed, "", 1, fileName);

  WriteIndexSection(packed, index, indexSize, key, fileName);

  CommitPackedFile(packed, packedName, fileName, mustBeNew, beforePutInPlace);
  remover.Release();
  platform::SyncFolder(folder);
}

void CreateEmptyFile(platform::Env& env, const std::string& fileName) {
  const int error = platform::CreateFileAtomically(fileName, kEmptyFile, env);
  // Another program made the file first: that one is the database now.
  if (platform::ClassifyOsError(error) == platform::OsErrorKind::AlreadyExists) return;
  if (error != 0) RaiseOsFileError(error, fileName);
}

void CreateEmptyWorkingFiles(const std::string& fileName, TWorkingFiles& files) {
  platform::OsFile data;
  platform::OsFile index;
  CreateWorkingFiles(files, data, index);
  try {
    uint8_t count[kLengthSize];
    PutInt32(count, 0);
    WriteAll(index, count, kLengthSize, fileName);
  } catch (...) {
    data.Close();
    index.Close();
    DeleteWorkingFiles(files);
    throw;
  }
}

void DeleteWorkingFiles(TWorkingFiles& files) noexcept {
  if (!files.DataName.empty()) platform::DeleteFile(files.DataName);
  if (!files.IndexName.empty()) platform::DeleteFile(files.IndexName);
  files.DataHolder.Close();
  files.IndexHolder.Close();
  files.DataName.clear();
  files.IndexName.clear();
  files.DataInPlace = false;
}

std::optional<TStoredIndex> ReadStoredIndex(platform::Env& env,
                                            const std::string& fileName) noexcept {
  try {
    platform::OsFile file;
    int64_t fileSize = 0;
    if (env.OpenRegular(file, fileName, fileSize) != 0) return std::nullopt;
    // Signature, password marker, password digest and data length at most.
    uint8_t header[2 * kMarkerSize + kDigestSize + kLengthSize];
    int64_t headerSize = kMarkerSize + kLengthSize;
    if (!ReadExactly(file, header, headerSize, fileName) ||
        std::string_view(reinterpret_cast<char*>(header), kMarkerSize) != kSignature) {
      return std::nullopt;
    }
    TStoredIndex stored;
    if (std::string_view(reinterpret_cast<char*>(header) + kMarkerSize, kMarkerSize) ==
            kPasswordMarker &&
        !LooksUnprotected(file, fileSize)) {
      if (file.Seek(headerSize, platform::SeekOrigin::Begin) != headerSize ||
          !ReadExactly(file, header + headerSize, kDigestSize + kLengthSize, fileName)) {
        return std::nullopt;
      }
      headerSize += kDigestSize + kLengthSize;
      stored.Protected = true;
    }
    const int64_t dataSize = GetInt32(header + headerSize - kLengthSize);
    const int64_t indexMarkerAt = headerSize + dataSize;
    uint8_t indexHeader[kMarkerSize + kLengthSize];
    if (dataSize < 0 || indexMarkerAt + kMarkerSize + kLengthSize > fileSize ||
        file.Seek(indexMarkerAt, platform::SeekOrigin::Begin) != indexMarkerAt ||
        !ReadExactly(file, indexHeader, sizeof indexHeader, fileName) ||
        std::string_view(reinterpret_cast<char*>(indexHeader), kMarkerSize) != kIndexMarker) {
      return std::nullopt;
    }
    const int64_t indexSize = GetInt32(indexHeader + kMarkerSize);
    const int64_t indexAt = indexMarkerAt + kMarkerSize + kLengthSize;
    if (indexSize < 0 || indexAt + indexSize > fileSize) return std::nullopt;
    std::string bytes(reinterpret_cast<char*>(header), static_cast<size_t>(headerSize));
    bytes.append(reinterpret_cast<char*>(indexHeader), sizeof indexHeader);
    bytes.resize(bytes.size() + static_cast<size_t>(indexSize));
    if (!ReadExactly(file, bytes.data() + headerSize + sizeof indexHeader, indexSize, fileName)) {
      return std::nullopt;
    }
    stored.Digest = TextDigest(bytes);
    return stored;
  } catch (...) {
    // An unreadable file, or one too large to hold its index in memory.
    return std::nullopt;
  }
}

}  // namespace qdb
