// What tells one folder from another however it is reached: by a path of
// its own, through a symbolic link or a junction. A walk of a folder tree
// keeps the identities of the folders it entered, so that a link back to a
// folder above cannot make it endless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The device (volume) and the file number on it (inode, file ID).
struct FolderIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FolderIdentity&) const = default;
  bool operator<(const FolderIdentity& other) const {
    return device != other.device ? device < other.device : file < other.file;
  }
};

// The identity of the folder at `path`, links followed; nothing when there is
// no folder there or it cannot be asked.
std::optional<FolderIdentity> IdentifyFolder(const std::string& path);

}  // namespace platform
