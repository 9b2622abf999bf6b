// The exception classes of the platform layer.
//
// Every failure in the program is an exception derived from `Exception`, which
// carries the user-facing message text exactly as it is shown. The database's
// own error family derives from it too, so a front end catches one type.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// Replaces the first "%s" of `pattern` with `value` (and "%d" likewise with a
// number), so that message texts can be kept in their documented form.
std::string FormatMessage(std::string_view pattern, std::string_view value);
std::string FormatMessage(std::string_view pattern, int64_t value);

// A file operation failed. `OsError()` is the negated operating-system error
// number (0 when the failure did not come from the operating system), so that
// callers such as the database can map it onto their own messages.
class EFileError : public Exception {
 public:
  EFileError(const std::string& message, std::string path, int osError)
      : Exception(message), path_(std::move(path)), osError_(osError) {}
  const std::string& Path() const { return path_; }
  int OsError() const { return osError_; }

 private:
  std::string path_;
  int osError_;
};

// "Cannot open file %s"
class EFOpenError : public EFileError {
 public:
  EFOpenError(const std::string& path, int osError);
};

// "Cannot create file %s"
class EFCreateError : public EFileError {
 public:
  EFCreateError(const std::string& path, int osError);
};

// "Unable to write to %s": an INI file (or another whole file) could not be written.
class EIniFileError : public EFileError {
 public:
  EIniFileError(const std::string& path, int osError);
};

// Reading or writing a stream moved fewer bytes than asked.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
 public:
  EWriteError() : EStreamError("Stream write error") {}
};

// "List index out of bounds (%d)": a string list was read at a missing line.
class EStringListError : public Exception {
 public:
  explicit EStringListError(int64_t index);
};

}  // namespace platform
