// The operating system as the program sees it: opening files, making working
// files, the temporary folder, the clock, and the windows' turn to handle
// their messages during long work. The database and the run reach
// the system through an Env they are given instead of through globals, so
// that a test can hand them its own: one that fails the n-th write, refuses
// to open a file, or keeps working files named (tests/support). Every Env is
// the system's own code underneath; a test Env only adds its faults.
//
// Env::Default() is the system's Env, with the system's settings, for the
// programs users run; shipping code never changes its settings, tests make
// Envs of their own. An Env outlives every file opened through it. Opening
// and working files are safe from any thread; the settings are set before
// the Env is handed on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/FolderInUseLock.h"
#include "platform/OsFile.h"
#include "platform/writeback/WorkingFile.h"

namespace platform {

class Env {
 public:
  Env() = default;
  virtual ~Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  // The system's Env.
  static Env& Default();

  // --- Files -----------------------------------------------------------------
  // OsFile::Open and OsFile::OpenRegular of `file`, through this Env.
  int Open(OsFile& file, const std::string& path, OpenMode mode);
  int OpenRegular(OsFile& file, const std::string& path, int64_t& size);

  // --- Working files (platform/writeback/WorkingFile.h) -----------------------
  std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, OsFile& file,
                               int& error);
  std::string CreateUnnamedFile(const std::string& folder, OsFile& holder, int& error);
  std::string CreateWorkingFile(const std::string& folder, std::string_view prefix,
                                WorkingFileUse use, OsFile& holder, int& error);
  // With this set, working files are named ones, as on a file system without
  // unnamed files (on Windows they always are). Off by default.
  bool NamedWorkingFilesOnly() const { return namedWorkingFilesOnly_; }
  void SetNamedWorkingFilesOnly(bool value) { namedWorkingFilesOnly_ = value; }

  // --- Folders held by one program at a time (platform/FolderInUseLock.h) ---
  // lock.TryTake(folder) through this Env. A folder the Env refuses to open
  // for reading is Unavailable: the caller goes on without the lock.
  FolderInUseLock::Result TakeFolderLock(FolderInUseLock& lock, const std::string& folder);

  // --- The temporary folder --------------------------------------------------
  // The folder for working files; empty (the default) means the system's
  // temporary folder (platform::SystemTempFolder: TMPDIR on POSIX).
  const std::string& TempDirectory() const { return tempDirectory_; }
  // Trailing separators are dropped from the setting, except the one of a
  // root ("/", "C:\\").
  void SetTempDirectory(std::string folder);
  // True when TempDirectory names an existing folder.
  bool TempDirectoryExists() const;
  // TempDirectory expanded to a full path when it names a folder, else the
  // system's temporary folder; without a trailing separator.
  std::string TempFolder() const;

  // --- Room -----------------------------------------------------------------
  // The bytes that may still be written on the file system of `folder`
  // (platform::FreeBytesOf); -1 when the system cannot say.
  virtual int64_t FreeSpace(const std::string& folder);

  // --- The clock -------------------------------------------------------------
  // The current local date and time (platform::Now).
  virtual TDateTime Now();

  // --- The windows -----------------------------------------------------------
  // Called now and then during long work (loading or writing back a large
  // index), on the thread doing it, so that windows waiting on that work can
  // show how far it got. The system's Env does nothing; the windows' run
  // gives an Env of its own.
  virtual void ProcessPendingMessages() {}

 protected:
  // Hooks for test Envs, asked on every open through this Env (and every
  // working file made, with the folder as `path`): 0 lets it go ahead, else
  // the negated error number it fails with. The system's Env refuses none.
  virtual int RefuseOpen(const std::string& path, OpenMode mode);
  // Called once `file` is open under `path` (a working file under its name);
  // the place to give it a fault policy (OsFile::SetWriteFaults).
  virtual void Opened(OsFile& file, const std::string& path);

 private:
  std::string Made(OsFile& file, std::string path, int& error);

  bool namedWorkingFilesOnly_ = false;
  std::string tempDirectory_;
};

}  // namespace platform
