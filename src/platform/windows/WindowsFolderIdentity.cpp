#include "platform/FolderIdentity.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

std::optional<FolderIdentity> IdentifyFolder(const std::string& path) {
  // A folder opens only with backup semantics; sharing everything leaves it
  // free for every other user while it is asked.
  const HANDLE folder =
      ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(folder, &info) != 0 &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  ::CloseHandle(folder);
  if (!known) return {};
  return FolderIdentity{info.dwVolumeSerialNumber,
                        static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

}  // namespace platform
