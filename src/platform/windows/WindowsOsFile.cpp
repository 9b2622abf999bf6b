// File handles on Windows. The sharing modes follow how the database uses
// each kind of open: files it reads are shared for reading only (no one may
// write them meanwhile, and a file being replaced may still be renamed over),
// files it reads and writes and the files it creates are not shared for
// reading or writing at all. Deleting and renaming stay allowed throughout.
#include <algorithm>
#include <vector>

#include "platform/OsFile.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

namespace {

HANDLE H(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

int LastError() {
  return -static_cast<int>(::GetLastError());
}

// ReadFile and WriteFile move at most a DWORD's worth per call.
constexpr size_t kMaxChunk = 1u << 30;

int64_t WriteAll(HANDLE handle, const void* buffer, size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    DWORD put = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    if (!::WriteFile(handle, in + done, chunk, &put, nullptr)) return LastError();
    done += put;
  }
  return static_cast<int64_t>(done);
}

}  // namespace

int OsFile::Open(const std::string& path, OpenMode mode) {
  Close();
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  // Nobody else may read or write, but a file may be deleted while open, as
  // on POSIX: a working file is removed on an error path before its handle
  // is closed, and goes when the handle does.
  DWORD sharing = FILE_SHARE_DELETE;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  switch (mode) {
    case OpenMode::ReadOnly:
      access = GENERIC_READ;
      // Deleting stays allowed so that a database held open for reading can
      // be replaced by its newly packed file.
      sharing |= FILE_SHARE_READ;
      break;
    case OpenMode::ReadWrite:
      break;
    case OpenMode::CreateTruncate:
      disposition = CREATE_ALWAYS;
      break;
    case OpenMode::CreateNew:
      disposition = CREATE_NEW;
      break;
    case OpenMode::CreateUnnamed:
      return -ERROR_NOT_SUPPORTED;
    case OpenMode::CreateNewDeletedOnClose:
      // A holder only: deleting is all it may do, and every other open of
      // the file (which must share deletion, as all opens here do) may read
      // and write it.
      access = DELETE;
      sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      disposition = CREATE_NEW;
      flags = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE;
      break;
  }
  // CREATE_NEW fails on any existing name, a link included, so a planted
  // link cannot redirect a new private file.
  const HANDLE handle =
      ::CreateFileA(path.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  handle_ = reinterpret_cast<intptr_t>(handle);
  return 0;
}

int OsFile::OpenRegular(const std::string& path, int64_t& size) {
  Close();
  // A folder cannot be opened this way (that takes FILE_FLAG_BACKUP_SEMANTICS)
  // and fails with an error; devices and pipes open but are no disk files.
  const HANDLE handle =
      ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return kNotRegularFile;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    const int error = LastError();
    ::CloseHandle(handle);
    return error;
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    ::CloseHandle(handle);
    return kNotRegularFile;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return 0;
}

void OsFile::Close() noexcept {
  if (handle_ >= 0) {
    ::CloseHandle(H(handle_));
    handle_ = -1;
  }
  faults_ = nullptr;
  readTally_ = nullptr;
}

int64_t OsFile::Read(void* buffer, size_t count) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    if (!::ReadFile(H(handle_), out + done, chunk, &got, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (got == 0) break;
    done += got;
  }
  return Tallied(static_cast<int64_t>(done));
}

int64_t OsFile::ReadAt(void* buffer, size_t count, int64_t offset) {
  // A synchronous handle reads at the offset an OVERLAPPED gives and moves
  // its position to the end of what was read.
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    OVERLAPPED at{};
    const auto from = static_cast<uint64_t>(offset) + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    if (!::ReadFile(H(handle_), out + done, chunk, &got, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (got == 0) break;
    done += got;
  }
  return Tallied(static_cast<int64_t>(done));
}

int64_t OsFile::Write(const void* buffer, size_t count) {
  if (const int fault = FaultBeforeWrite()) return fault;
  return WriteAll(H(handle_), buffer, count);
}

int64_t OsFile::Seek(int64_t offset, SeekOrigin origin) {
  const DWORD method = origin == SeekOrigin::Begin     ? FILE_BEGIN
                       : origin == SeekOrigin::Current ? FILE_CURRENT
                                                       : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER at;
  if (!::SetFilePointerEx(H(handle_), distance, &at, method)) return LastError();
  return at.QuadPart;
}

int64_t OsFile::Size() const {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(H(handle_), &size)) return LastError();
  return size.QuadPart;
}

int OsFile::Truncate(int64_t size) {
  if (const int fault = FaultBeforeWrite()) return fault;
  // SetEndOfFile cuts at the file pointer; the pointer itself stays where it was.
  const int64_t position = Seek(0, SeekOrigin::Current);
  if (position < 0) return static_cast<int>(position);
  const int64_t at = Seek(size, SeekOrigin::Begin);
  if (at < 0) return static_cast<int>(at);
  const int result = ::SetEndOfFile(H(handle_)) ? 0 : LastError();
  Seek(position, SeekOrigin::Begin);
  return result;
}

int OsFile::Sync() {
  if (const int fault = FaultBeforeWrite()) return fault;
  return ::FlushFileBuffers(H(handle_)) ? 0 : LastError();
}

int OsFile::Lock(bool exclusive) {
  // Windows byte-range locks are mandatory: the lock covers one byte far
  // past any real file size, so that it excludes other lockers but never
  // the reads and writes of the file's contents. Locks belong to the handle,
  // so two handles of one process exclude each other as two processes do.
  OVERLAPPED where{};
  where.Offset = 0xFFFFFFFEu;
  where.OffsetHigh = 0x7FFFFFFFu;
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return ::LockFileEx(H(handle_), flags, 0, 1, 0, &where) ? 0 : LastError();
}

std::string OsFile::HandlePath() const {
  return {};
}

bool OsFile::IsFileAt(const std::string& path) const {
  BY_HANDLE_FILE_INFORMATION held;
  if (!::GetFileInformationByHandle(H(handle_), &held)) return false;
  // Attributes only: this open neither reads nor conflicts with any sharing mode.
  const HANDLE named = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION current;
  const bool known = ::GetFileInformationByHandle(named, &current) != 0;
  ::CloseHandle(named);
  return known && held.dwVolumeSerialNumber == current.dwVolumeSerialNumber &&
         held.nFileIndexHigh == current.nFileIndexHigh &&
         held.nFileIndexLow == current.nFileIndexLow;
}

int64_t OsFile::CopyFrom(OsFile& source, int64_t count) {
  if (const int fault = FaultBeforeWrite()) return fault;
  std::vector<char> buffer(static_cast<size_t>(std::clamp<int64_t>(count, 1, 1 << 19)));
  int64_t done = 0;
  while (done < count) {
    const int64_t want = std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size()));
    const int64_t got = source.Read(buffer.data(), static_cast<size_t>(want));
    if (got < 0) return got;
    if (got == 0) break;
    const int64_t put = WriteAll(H(handle_), buffer.data(), static_cast<size_t>(got));
    if (put < 0) return put;
    done += got;
  }
  return done;
}

}  // namespace platform
