// An Env for tests that breaks the system on purpose: the n-th write through
// the files it opened fails (a full disk when the error is ENOSPC), files or
// folders refuse to be opened for reading or for writing (unreadable or
// unwritable, as permissions would make them even for root), and an action
// runs right after a given file is opened (another program acting between
// that open and what follows it). Everything else is the system's own Env.
//
// Give it to the code under test (a TQDB, a run's options, an IniFile) and
// keep it alive longer than the files opened through it. The write counter
// may be reached from several threads; arm and read it from the test's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace testing_support {

class FaultInjectionEnv : public platform::Env, private platform::WriteFaults {
 public:
  // Makes the `nth` write from now on (1 = the next one) fail with the
  // negated error number `error`, and with `andEveryLater` every write after
  // it as well (a disk that stays full); otherwise the writes after it
  // succeed again. Counts from zero again; 0 disarms. Counted as writes:
  // OsFile::Write, CopyFrom, Sync and Truncate on files opened through this Env.
  void FailWrite(int64_t nth, int error, bool andEveryLater = false);
  // Every write from the next one on fails as on a full disk.
  void FillDisk();
  // Writes seen since the last FailWrite, counted whether armed or not.
  int64_t Writes() const { return writes_; }
  // True once the armed fault has fired.
  bool FaultFired() const { return fired_; }

  enum class Refused { Reading, Writing };
  // Opens of `path` (a file, or a folder for the working files made in it)
  // fail with access denied: all of them for Reading (an unreadable file),
  // those that could write for Writing (a read-only file or folder). A path
  // ending in the separator refuses everything below that folder as well.
  void Refuse(const std::string& path, Refused what);

  // The file system of `folder` and of every folder below it has `bytes`
  // free (a small or a full disk), whatever the system says; the latest
  // setting for the longest folder that holds the one asked about counts.
  void ReportFreeSpace(const std::string& folder, int64_t bytes);

  // Runs `action` once, right after the next open of exactly `path`
  // through this Env succeeds. An empty action disarms.
  void AfterOpen(const std::string& path, std::function<void()> action);

 protected:
  int RefuseOpen(const std::string& path, platform::OpenMode mode) override;
  int64_t FreeSpace(const std::string& folder) override;
  void Opened(platform::OsFile& file, const std::string& path) override;

 private:
  int BeforeWrite() override;

  std::atomic<int64_t> faultAt_{0};
  std::atomic<int> faultError_{0};
  std::atomic<bool> everyLater_{false};
  std::atomic<int64_t> writes_{0};
  std::atomic<bool> fired_{false};

  std::mutex mutex_;  // guards the rest
  std::vector<std::pair<std::string, Refused>> refused_;
  std::vector<std::pair<std::string, int64_t>> freeSpace_;  // by folder, no trailing separator
  std::string openPath_;
  std::function<void()> afterOpen_;
};

}  // namespace testing_support
