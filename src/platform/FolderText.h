// Text routines for folder texts: a folder text ends with the folder
// separator, and every path is such a text followed by a name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text itself when empty or already ending in the separator, else the
// text and one separator.
std::string AddTrailingSlash(std::string_view text);

// The text less one final separator, if it ends in one.
std::string RemoveTrailingSlash(std::string_view text);

// True when `text` is a root folder, whose separator is part of its name:
// "/" on POSIX; on Windows "\\" or a drive root such as "C:\\" ("C:" alone
// is the drive's current folder).
bool IsRootFolder(std::string_view text);

// True when `text` names one place whatever the current folder: on POSIX a
// path from "/"; on Windows a drive letter with its separator ("C:\\",
// either separator) or a network path ("\\\\server\\share"). "C:TR36"
// and "\\TR36" depend on the current drive and folder, so they are not.
bool IsFullPath(std::string_view text);

// Every occurrence of `pattern` replaced, left to right, exactly and with
// case; text that a replacement brought in is not searched again.
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement);

}  // namespace platform
