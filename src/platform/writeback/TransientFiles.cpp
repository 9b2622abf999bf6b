#include "platform/writeback/TransientFiles.h"

#include "platform/SystemText.h"

#include <atomic>
#include <cstring>

#ifdef _WIN32
#include <cstdio>  // std::remove
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr size_t kPlaces = 32;
constexpr size_t kLongestPath = 1024;

struct Place {
  std::atomic<bool> used{false};
  char path[kLongestPath];
};

Place places[kPlaces];

}  // namespace

namespace {

// The name the system knows the file by, which the handler deletes.
std::string HandlerName(const std::string& path) noexcept {
  try {
    return SystemName(path);
  } catch (...) {
    return {};
  }
}

}  // namespace

void NoteTransientFile(const std::string& internalPath) noexcept {
  const std::string path = HandlerName(internalPath);
  if (path.empty() || path.size() >= kLongestPath) return;
  for (auto& place : places) {
    if (place.used.load(std::memory_order_acquire)) continue;
    // A place is marked used only once its path stands complete, so the
    // handler never reads one half written.
    std::memcpy(place.path, path.c_str(), path.size() + 1);
    place.used.store(true, std::memory_order_release);
    return;
  }
}

void ForgetTransientFile(const std::string& internalPath) noexcept {
  const std::string path = HandlerName(internalPath);
  for (auto& place : places) {
    if (place.used.load(std::memory_order_acquire) && path == place.path) {
      place.used.store(false, std::memory_order_release);
      return;
    }
  }
}

void DeleteTransientFiles() noexcept {
  for (auto& place : places) {
    if (!place.used.load(std::memory_order_acquire)) continue;
#ifdef _WIN32
    std::remove(place.path);
#else
    ::unlink(place.path);
#endif
    place.used.store(false, std::memory_order_release);
  }
}

}  // namespace platform
