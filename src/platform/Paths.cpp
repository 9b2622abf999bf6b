#include "platform/Files.h"
#include "platform/OsErrors.h"

namespace platform {

namespace {

size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
  // The colon counts too, so "C:a.txt" splits into "C:" and "a.txt".
  return path.find_last_of("\\/:");
#else
  return path.find_last_of(kPathDelimiter);
#endif
}

}  // namespace

std::string FolderFailedText(const std::string& folder, int error) {
  return WithOsReason("Cannot create folder " + folder, error);
}

std::string CopyFailedText(const std::string& from, const std::string& to, int error) {
  return WithOsReason("Cannot copy " + from + " to " + to, error);
}

std::string ExtractFilePath(const std::string& path) {
  const size_t at = LastSeparator(path);
  // Keeps the separator, so folder and name joined give the path back.
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace platform
