// The scratch folder of one fuzzing process: its name holds the process id,
// so two fuzzing runs at once (two clones tested side by side) never write
// each other's input, and it is removed when the process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Files.h"

namespace fuzz {

// The folder "<system temp>/<name>.<process id>", made on first use. A
// fuzzer is one program with one name: later calls get the first folder.
inline const std::string& OwnFolder(const std::string& name) {
  struct Folder {
    explicit Folder(const std::string& name)
        : path(platform::SystemTempFolder() + "/" + name + "." + std::to_string(::getpid())) {
      platform::CreateFolder(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Folder folder(name);
  return folder.path;
}

}  // namespace fuzz
