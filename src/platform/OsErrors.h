// Operating-system error numbers by kind: the few conditions that callers
// report with messages of their own (a missing file, a full disk, ...), so
// that code outside the platform layer never looks at raw error numbers.
// Pure functions, safe from any thread.
#pragma once

#include <string>

namespace platform {

enum class OsErrorKind {
  None,              // 0: no error
  NotFound,          // the file or a folder of its path does not exist
  TooManyOpenFiles,  // the process or the system has no handle left
  AccessDenied,      // permissions, a read-only medium, or a lock held by another
  DiskFull,          // no space or quota left
  NotReady,          // the device did not answer
  AlreadyExists,     // an exclusive create met an existing name
  ClosedPipe,        // the reading end of a pipe was closed
  Other,
};

// The kind of a negated operating-system error number as OsFile returns it.
OsErrorKind ClassifyOsError(int negatedError) noexcept;

// True for an error of kind AccessDenied that a lock or share of another
// handle causes, rather than permissions or a read-only medium.
bool IsHeldByAnother(int negatedError) noexcept;

// A negated error number of that kind, for tests that stage a failure.
int OsErrorOf(OsErrorKind kind) noexcept;

// The system's own short description of an error ("File name too long",
// "Not a directory", ...), without a final full stop; empty for 0.
std::string OsErrorText(int negatedError);

// `message` followed by ": " and the system's description of the error,
// or `message` alone for 0: failure messages keep their own text first and
// then say why.
std::string WithOsReason(const std::string& message, int negatedError);

// The negated error number of the calling thread's last failed operating-
// system call, for routines that report failure as a plain false.
int LastOsError() noexcept;

}  // namespace platform
