// How the database reports a failed file operation: one EQDBFileError whose
// message a code selects, with the operating-system errors mapped onto the
// codes (a missing file, no handles left, access denied or a lock held by
// another program, a full disk). Stateless; safe from any thread.
#pragma once

#include <string_view>

namespace qdb {

// Codes of the message table; any other code gives "Unidentified problem -  %s"
// (never an operating-system error: RaiseOsFileError names the file instead).
inline constexpr int kFileErrorText = -1;  // the caller's text, with the file name
inline constexpr int kFileErrorNotFound = -2;
inline constexpr int kFileErrorNotReady = -3;
inline constexpr int kFileErrorNoHandles = -4;
inline constexpr int kFileErrorInUse = -5;
inline constexpr int kFileErrorAccessDenied = -6;
inline constexpr int kFileErrorDanglingLink = -7;
inline constexpr int kFileErrorDiskFull = -101;

// Raises EQDBFileError with the message of `code`; `text` is used for
// kFileErrorText, `fileName` fills the placeholder of the message.
[[noreturn]] void RaiseFileError(int code, std::string_view text, std::string_view fileName);

// Raises EQDBFileError for a negated operating-system error number, mapped
// onto the codes above (permissions and a read-only medium as denied access,
// a lock of another program as in use); an error of no listed kind says that
// the file cannot be used. The system's description of the error follows the
// message ("...: Not a directory"), and every message names the file.
[[noreturn]] void RaiseOsFileError(int negatedError, std::string_view fileName);

}  // namespace qdb
