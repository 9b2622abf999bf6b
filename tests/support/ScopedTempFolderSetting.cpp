/*
 * Points the temporary folder variable at another folder for an object's lifetime; the destructor
 * restores the earlier value, or removes the variable if there was none.
 */
#include "support/ScopedTempFolderSetting.h"

#include <cstdlib>

namespace testing_support {

namespace {

// The variable the system's temporary folder is read from first.
#ifdef _WIN32
constexpr const char* kVariable = "TMP";

void Set(const std::string& value) {
  _putenv_s(kVariable, value.c_str());
}
void Unset() {
  _putenv_s(kVariable, "");
}
#else
constexpr const char* kVariable = "TMPDIR";

void Set(const std::string& value) {
  ::setenv(kVariable, value.c_str(), 1);
}
void Unset() {
  ::unsetenv(kVariable);
}
#endif

}  // namespace

ScopedTempFolderSetting::ScopedTempFolderSetting(const std::string& folder) {
  const char* old = std::getenv(kVariable);
  hadOld_ = old != nullptr;
  // Copied before Set, because changing the environment can invalidate the pointer from getenv.
  if (hadOld_) old_ = old;
  Set(folder);
}

ScopedTempFolderSetting::~ScopedTempFolderSetting() {
  if (hadOld_)
    Set(old_);
  else
    Unset();
}

}  // namespace testing_support
