#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>
#ifdef _WIN32
#include <mutex>
#include <random>
#endif

#include "platform/Files.h"

namespace testing_support {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
  // No mkdtemp here: a random name that create_directory makes and nobody had.
  // Tests make folders from several threads at once.
  static std::mutex naming;
  static std::mt19937_64 random{std::random_device{}()};
  const std::lock_guard<std::mutex> lock(naming);
  // An empty path_ means no folder yet: create_directory returns false for a name already taken,
  // and the loop draws another.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path folder = fs::temp_directory_path() / ("vi36test-" + std::to_string(random()));
    if (fs::create_directory(folder)) path_ = folder.string() + platform::kPathDelimiter;
  }
  if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
#else
  std::string pattern = (fs::temp_directory_path() / "vi36test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so pattern then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
#endif
}

TempFolder::~TempFolder() {
  // With an error code remove_all does not throw on failure; an exception leaving a destructor
  // would end the program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string NativePath(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '/', platform::kPathDelimiter);
  return native;
}

void WriteFile(const std::string& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void MakeFolders(const std::string& path) {
  fs::create_directories(path);
}

void CopyTree(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string ListTree(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are skipped, so an empty one leaves no trace in the listing.
    if (entry.is_regular_file())
      files.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  // The iteration order is unspecified; sorting lets two listings be compared as text.
  std::sort(files.begin(), files.end());
  std::string listing;
  for (const auto& file : files) listing += file + "\n";
  return listing;
}

std::string SnapshotTree(const std::string& folder) {
  const std::string tree = ListTree(folder);
  std::string snapshot = tree;
  std::istringstream listing(tree);
  for (std::string name; std::getline(listing, name);) {
    snapshot += name + ":" + ReadFile(folder + NativePath("/" + name)) + "\n";
  }
  return snapshot;
}

}  // namespace testing_support
