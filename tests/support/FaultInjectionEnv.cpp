#include "support/FaultInjectionEnv.h"

#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/OsErrors.h"

namespace testing_support {

void FaultInjectionEnv::FailWrite(int64_t nth, int error, bool andEveryLater) {
  faultAt_ = nth;
  faultError_ = error;
  everyLater_ = andEveryLater;
  writes_ = 0;
  fired_ = false;
}

void FaultInjectionEnv::FillDisk() {
  FailWrite(1, platform::OsErrorOf(platform::OsErrorKind::DiskFull), true);
}

void FaultInjectionEnv::Refuse(const std::string& path, Refused what) {
  const std::lock_guard<std::mutex> lock(mutex_);
  refused_.emplace_back(path, what);
}

void FaultInjectionEnv::AfterOpen(const std::string& path, std::function<void()> action) {
  const std::lock_guard<std::mutex> lock(mutex_);
  openPath_ = path;
  afterOpen_ = std::move(action);
}

void FaultInjectionEnv::ReportFreeSpace(const std::string& folder, int64_t bytes) {
  const std::lock_guard lock(mutex_);
  freeSpace_.emplace_back(platform::RemoveTrailingSlash(folder), bytes);
}

int64_t FaultInjectionEnv::FreeSpace(const std::string& folder) {
  {
    const std::lock_guard lock(mutex_);
    const std::pair<std::string, int64_t>* best = nullptr;
    for (const auto& setting : freeSpace_) {
      if (platform::IsSameOrInside(folder, setting.first) &&
          (best == nullptr || setting.first.size() >= best->first.size())) {
        best = &setting;
      }
    }
    if (best != nullptr) return best->second;
  }
  return Env::FreeSpace(folder);
}

int FaultInjectionEnv::RefuseOpen(const std::string& path, platform::OpenMode mode) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [refusedPath, what] : refused_) {
    const bool below = !refusedPath.empty() && refusedPath.back() == platform::kPathDelimiter &&
                       path.starts_with(refusedPath);
    if (refusedPath != path && !below) continue;
    if (what == Refused::Reading || mode != platform::OpenMode::ReadOnly) {
      return platform::OsErrorOf(platform::OsErrorKind::AccessDenied);
    }
  }
  return 0;
}

void FaultInjectionEnv::Opened(platform::OsFile& file, const std::string& path) {
  file.SetWriteFaults(this);
  std::function<void()> action;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!afterOpen_ || path != openPath_) return;
    // Disarmed first: the action opens files too.
    action = std::move(afterOpen_);
    afterOpen_ = nullptr;
  }
  action();
}

int FaultInjectionEnv::BeforeWrite() {
  const int64_t seen = ++writes_;
  const int64_t at = faultAt_;
  if (at == 0 || seen < at || (seen > at && !everyLater_)) return 0;
  fired_ = true;
  return faultError_;
}

}  // namespace testing_support
