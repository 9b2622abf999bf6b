// A handle on one operating-system file: the only place where file
// descriptors (or handles) are opened, read, written and closed.
//
// Every call reports failure as a negated operating-system error number
// instead of throwing, so callers choose their own messages. Not copyable;
// movable. Not safe to share between threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class OpenMode {
  ReadOnly,        // existing file, reading only
  ReadWrite,       // existing file, reading and writing
  CreateTruncate,  // create or empty a file, reading and writing
  CreateNew,  // create a new private file (mode 0600), failing when the name exists or is a link
  // A new private file without a name in the folder the path names (Linux,
  // O_TMPFILE), reading and writing; it goes when its last handle closes.
  // -EOPNOTSUPP or -EISDIR where the system or the file system has none.
  CreateUnnamed,
  // A new private file that goes when this handle closes (Windows); the
  // handle only holds it, others open it for reading and writing by name.
  // Fails with an "unsupported" error where the system has no such files.
  CreateNewDeletedOnClose,
};
// On Windows a file opened ReadOnly is shared for reading (and may be
// renamed over); files opened in the other modes are not shared at all.

enum class SeekOrigin { Begin, Current, End };

// What stands between a file and its writes when a test Env opened it (a
// fault policy): asked before every write, flush and truncation. Files the
// system Env opens carry none, which costs one test of a pointer per write.
// The policy outlives the files that carry it.
class WriteFaults {
 public:
  // 0 lets the write go ahead; else the negated error number it fails with.
  virtual int BeforeWrite() = 0;

 protected:
  ~WriteFaults() = default;
};

class OsFile {
 public:
  OsFile() = default;
  ~OsFile();
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;
  OsFile(OsFile&& other) noexcept;
  OsFile& operator=(OsFile&& other) noexcept;

  // 0 or a negated error number.
  int Open(const std::string& path, OpenMode mode);
  // What OpenRegular returns for a path that names something other than a
  // regular file (a folder, a FIFO, a device); no error number is positive.
  static constexpr int kNotRegularFile = 1;
  // Opens an existing regular file for reading, with one status call for
  // the check and the size, and never waits on the way: a FIFO or a device
  // under the path is not waited on but refused with kNotRegularFile.
  // 0 with `size` set, kNotRegularFile, or a negated error number.
  int OpenRegular(const std::string& path, int64_t& size);
  bool IsOpen() const { return handle_ >= 0; }
  void Close() noexcept;

  // Bytes moved (fewer only at the end of the file), or a negated error number.
  int64_t Read(void* buffer, size_t count);
  // Read at `offset`, in one call where the system has one. The handle's
  // position is left undefined: it may or may not have moved.
  int64_t ReadAt(void* buffer, size_t count, int64_t offset);
  int64_t Write(const void* buffer, size_t count);
  // The new position, or a negated error number.
  int64_t Seek(int64_t offset, SeekOrigin origin);
  // The size in bytes, or a negated error number.
  int64_t Size() const;
  int Truncate(int64_t size);
  // Flushes the file's data to the disk.
  int Sync();
  // Starts writing the bytes from `offset` on (`length` of them) to the disk
  // without waiting for them, so that a later Sync has less left to wait
  // for. A hint only: 0 where the system offers no such call.
  int StartWriteback(int64_t offset, int64_t length);
  // Takes an advisory lock for the life of the handle without waiting:
  // shared for readers, exclusive for writers. 0, or a negated error number
  // (-EWOULDBLOCK when another holder has it; on Windows -ERROR_LOCK_VIOLATION).
  int Lock(bool exclusive);
  // A path that opens this handle's file again while the handle stays open,
  // also for a file without a name ("/proc/self/fd/N" on Linux); empty where
  // the system has none.
  std::string HandlePath() const;
  // Whether the file this handle has open is the one `path` names now (the
  // same device and inode; on Windows the same volume and file ID). False
  // when the name has been given to another file or to none since the open.
  bool IsFileAt(const std::string& path) const;
  // Copies `count` bytes from `source`'s position to this file's position,
  // in the kernel where it can. The bytes copied, or a negated error number.
  int64_t CopyFrom(OsFile& source, int64_t count);

  // Puts `faults` before this handle's writes until it is closed (Env
  // implementations only: see platform::Env).
  void SetWriteFaults(WriteFaults* faults) { faults_ = faults; }
  // Adds the bytes every read of this handle moves (Read, ReadAt, and the
  // source side of CopyFrom) to `tally` until it is closed (Env
  // implementations only).
  void SetReadTally(std::atomic<int64_t>* tally) { readTally_ = tally; }

 private:
  int FaultBeforeWrite() { return faults_ == nullptr ? 0 : faults_->BeforeWrite(); }
  int64_t Tallied(int64_t moved) {
    if (readTally_ != nullptr && moved > 0) *readTally_ += moved;
    return moved;
  }

  intptr_t handle_ = -1;
  WriteFaults* faults_ = nullptr;
  std::atomic<int64_t>* readTally_ = nullptr;
};

}  // namespace platform
