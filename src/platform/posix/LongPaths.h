// Paths longer than the system takes in one call (PATH_MAX): the folder a
// path lies in is opened one folder at a time, and the call is made relative
// to it (openat, fstatat), so that files deep in a tree can still be read.
// Shorter paths are passed on as they are. For src/platform/posix/ alone.
#pragma once

#include <string>

namespace platform {

class SystemPath {
 public:
  // `name` in the system's form.
  explicit SystemPath(std::string name);
  ~SystemPath();
  SystemPath(const SystemPath&) = delete;
  SystemPath& operator=(const SystemPath&) = delete;

  // The folder the *at calls are relative to (AT_FDCWD for a short path),
  // and the name to give them.
  int Folder() const { return folder_; }
  const char* Name() const { return name_.c_str(); }
  // The error met opening the folders of a long path; 0 when there is none,
  // and then the calls fail with the reason the system gave.
  int Error() const { return error_; }

 private:
  int folder_;
  int owned_ = -1;
  std::string name_;
  int error_ = 0;
};

}  // namespace platform
