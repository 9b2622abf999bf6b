#include "qdb/Packing.h"

#include <cstring>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/writeback/AbandonedFiles.h"
#include "platform/writeback/WorkingFile.h"
#include "qdb/FileErrors.h"
#include "qdb/Password.h"
#include "qdb/QDBErrors.h"
#include "qdb/SectionIO.h"

namespace qdb {

namespace {

// The prefix of the new database files written beside a database.
constexpr std::string_view kNewFilePrefix = "QDD";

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
  if constexpr (platform::kWorkingFilesHeldLocked) {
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
    // A new file's name taken by a link to nothing is no other program's doing.
    RaiseFileError(platform::IsDanglingLink(fileName) ? kFileErrorDanglingLink : kFileErrorInUse,
                   {}, fileName);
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
      env.CreateWorkingFile(platform::ExtractFilePath(fileName), kNewFilePrefix,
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
      folder, kNewFilePrefix, platform::WorkingFileUse::Committed, holder, error);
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

void RemoveAbandonedWorkingFiles(const std::string& folder) {
  platform::RemoveAbandonedWorkingFiles(folder, kNewFilePrefix);
}

}  // namespace qdb
