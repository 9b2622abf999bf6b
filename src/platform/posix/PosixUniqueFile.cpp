// Random names tried with an exclusive create until one is free.
#include <cstdio>
#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/UniqueFile.h"

namespace platform {

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, OsFile& file,
                             int& error) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string base = folder;
  if (!base.empty() && base.back() != kPathDelimiter) base += kPathDelimiter;
  error = OsErrorOf(OsErrorKind::AlreadyExists);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[16];
    std::snprintf(unique, sizeof unique, "%08X", static_cast<unsigned>(random()));
    std::string name = base + std::string(prefix) + unique + ".tmp";
    error = file.Open(name, OpenMode::CreateNew);
    if (error == 0) return name;
    if (ClassifyOsError(error) != OsErrorKind::AlreadyExists) break;
  }
  return {};
}

}  // namespace platform
