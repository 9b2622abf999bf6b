// Test fixtures on disk: a private temporary folder removed with everything
// in it at the end of the test, and small helpers to write and read files.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, ending in the folder separator.
  const std::string& Path() const { return path_; }
  // Path() + name.
  std::string operator/(std::string_view name) const { return path_ + std::string(name); }

 private:
  std::string path_;
};

// `path`, written with "/" between folders, in the platform's own form, for
// comparing with the paths the program builds and reports.
std::string NativePath(std::string_view path);

void WriteFile(const std::string& path, std::string_view contents);
std::string ReadFile(const std::string& path);
// Creates the folders of `path` that do not exist yet.
void MakeFolders(const std::string& path);
// Copies a folder tree.
void CopyTree(const std::string& from, const std::string& to);
// Every file below `folder`, as paths relative to it with "/" between
// folders on every system, sorted.
std::string ListTree(const std::string& folder);
// ListTree followed by every file's bytes: equal only for trees that hold
// the same files with the same contents.
std::string SnapshotTree(const std::string& folder);

}  // namespace testing_support
