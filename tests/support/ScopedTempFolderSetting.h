// Points the system's temporary folder (what platform::SystemTempFolder
// answers) at another folder for the life of the object, so that a test can
// see the working files a run leaves behind. Restores the old setting when
// destroyed. Changes the process environment: not for tests run in parallel
// threads.
#pragma once

#include <string>

namespace testing_support {

class ScopedTempFolderSetting {
 public:
  explicit ScopedTempFolderSetting(const std::string& folder);
  ~ScopedTempFolderSetting();
  ScopedTempFolderSetting(const ScopedTempFolderSetting&) = delete;
  ScopedTempFolderSetting& operator=(const ScopedTempFolderSetting&) = delete;

 private:
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace testing_support
