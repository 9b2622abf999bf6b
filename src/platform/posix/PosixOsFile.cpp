#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/Files.h"
#include "platform/OsFile.h"
#include "platform/SystemText.h"
#include "platform/posix/HandlePaths.h"
#include "platform/posix/LongPaths.h"

namespace platform {

namespace {

int Fd(intptr_t handle) {
  return static_cast<int>(handle);
}

}  // namespace

int OsFile::Open(const std::string& path, OpenMode mode) {
  Close();
  int flags = O_CLOEXEC;
  mode_t permissions = 0666;
  switch (mode) {
    case OpenMode::ReadOnly:
      flags |= O_RDONLY;
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::CreateTruncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      permissions &= NewFilePermissionMask();
      break;
    case OpenMode::CreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
      permissions = 0600;
      break;
    case OpenMode::CreateUnnamed:
#ifdef O_TMPFILE
      flags |= O_RDWR | O_TMPFILE;
      permissions = 0600;
      break;
#else
      return -EOPNOTSUPP;
#endif
    case OpenMode::CreateNewDeletedOnClose:
      return -EOPNOTSUPP;
  }
  // Only reading goes beyond PATH_MAX: a file written there could not be
  // opened again by path.
  const SystemPath name(mode == OpenMode::ReadOnly ? SystemName(path) : std::string());
  if (name.Error() != 0) return -name.Error();
  const std::string shortName = mode == OpenMode::ReadOnly ? std::string() : SystemName(path);
  int fd;
  do {
    fd = mode == OpenMode::ReadOnly ? ::openat(name.Folder(), name.Name(), flags)
                                    : ::open(shortName.c_str(), flags, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  struct stat info {};
  if (mode != OpenMode::CreateUnnamed && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -EISDIR;
  }
  handle_ = fd;
  return 0;
}

int OsFile::OpenRegular(const std::string& path, int64_t& size) {
  Close();
  const SystemPath name(SystemName(path));
  if (name.Error() != 0) return -name.Error();
  int fd;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer; reads of a
  // regular file are not affected by it.
  do {
    fd = ::openat(name.Folder(), name.Name(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = -errno;
    ::close(fd);
    return error;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return kNotRegularFile;
  }
  handle_ = fd;
  size = static_cast<int64_t>(info.st_size);
  return 0;
}

void OsFile::Close() noexcept {
  if (handle_ >= 0) {
    ::close(Fd(handle_));
    handle_ = -1;
  }
  faults_ = nullptr;
  readTally_ = nullptr;
}

int64_t OsFile::Read(void* buffer, size_t count) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(Fd(handle_), out + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return Tallied(static_cast<int64_t>(done));
}

int64_t OsFile::ReadAt(void* buffer, size_t count, int64_t offset) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(Fd(handle_), out + done, count - done,
                                static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return Tallied(static_cast<int64_t>(done));
}

int64_t OsFile::Write(const void* buffer, size_t count) {
  if (const int fault = FaultBeforeWrite()) return fault;
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(Fd(handle_), in + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    done += static_cast<size_t>(put);
  }
  return static_cast<int64_t>(done);
}

int64_t OsFile::Seek(int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t at = ::lseek(Fd(handle_), static_cast<off_t>(offset), whence);
  return at < 0 ? -errno : static_cast<int64_t>(at);
}

int64_t OsFile::Size() const {
  struct stat info {};
  if (::fstat(Fd(handle_), &info) != 0) return -errno;
  return static_cast<int64_t>(info.st_size);
}

int OsFile::Truncate(int64_t size) {
  if (const int fault = FaultBeforeWrite()) return fault;
  return ::ftruncate(Fd(handle_), static_cast<off_t>(size)) == 0 ? 0 : -errno;
}

int OsFile::Sync() {
  if (const int fault = FaultBeforeWrite()) return fault;
  return ::fsync(Fd(handle_)) == 0 ? 0 : -errno;
}

int OsFile::StartWriteback(int64_t offset, int64_t length) {
#ifdef __linux__
  // Starts writing the range's dirty pages without making them durable; that takes Sync.
  const int result = ::sync_file_range(Fd(handle_), static_cast<off_t>(offset),
                                       static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  return result == 0 ? 0 : -errno;
#else
  (void)offset;
  (void)length;
  return 0;
#endif
}

int OsFile::Lock(bool exclusive) {
  // flock locks belong to the open file description, so two handles on the
  // same file exclude each other within one process as well as across processes.
  int result;
  do {
    // LOCK_NB makes a conflict return -EWOULDBLOCK at once instead of waiting.
    result = ::flock(Fd(handle_), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : -errno;
}

std::string OsFile::HandlePath() const {
#ifdef __linux__
  if (handle_ >= 0) return std::string(kHandlePathPrefix) + std::to_string(handle_);
#endif
  return {};
}

bool OsFile::IsFileAt(const std::string& path) const {
  struct stat held {};
  struct stat named {};
  const SystemPath name(SystemName(path));
  if (::fstat(Fd(handle_), &held) != 0 || ::fstatat(name.Folder(), name.Name(), &named, 0) != 0) {
    return false;
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int64_t OsFile::CopyFrom(OsFile& source, int64_t count) {
  if (const int fault = FaultBeforeWrite()) return fault;
  int64_t done = 0;
  while (done < count) {
    const ssize_t moved = ::copy_file_range(Fd(source.handle_), nullptr, Fd(handle_), nullptr,
                                            static_cast<size_t>(count - done), 0);
    if (moved < 0) {
      if (errno == EINTR) continue;
      if (done == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                        errno == EOPNOTSUPP || errno == EPERM)) {
        break;  // not offered here: fall back to the buffered copy
      }
      return -errno;
    }
    if (moved == 0) return done;  // end of the source
    source.Tallied(moved);
    done += moved;
  }
  if (done == count) return done;
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(count - done, 1 << 19)));
  while (done < count) {
    const int64_t want = std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size()));
    const int64_t got = source.Read(buffer.data(), static_cast<size_t>(want));
    if (got < 0) return got;
    if (got == 0) break;
    const int64_t put = Write(buffer.data(), static_cast<size_t>(got));
    if (put < 0) return put;
    done += got;
  }
  return done;
}

}  // namespace platform
