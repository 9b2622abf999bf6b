// Unique names from GetTempFileNameA, as other Windows programs make them:
// the folder, the prefix's first three letters, a hexadecimal number and
// ".tmp". With 0 as the unique number the call itself finds a free name and
// creates the file, so two processes never get the same one.
#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/TransientFiles.h"
#include "platform/UniqueFile.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, OsFile& file,
                             int& error) {
  char name[MAX_PATH + 1] = {};
  const std::string letters(prefix.substr(0, 3));
  if (::GetTempFileNameA(folder.c_str(), letters.c_str(), 0, name) == 0) {
    error = -static_cast<int>(::GetLastError());
    return {};
  }
  // The call created the file and closed it again; it is opened here with
  // the sharing of a working file (none), and goes again when that fails.
  error = file.Open(name, OpenMode::ReadWrite);
  if (error != 0) {
    DeleteFile(name);
    return {};
  }
  return name;
}

std::string CreateUnnamedFile(const std::string&, OsFile&, int& error) {
  // Every Windows file has a name.
  error = 0;
  return {};
}

void UseNamedWorkingFilesOnly(bool) {
  // Windows working files always have names.
}

std::string CreateWorkingFile(const std::string& folder, std::string_view prefix,
                              WorkingFileUse use, OsFile& holder, int& error) {
  // Between giving up the reserved name and taking it again, another
  // program may reserve the same name: then a new one is reserved.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name;
    {
      OsFile created;
      name = CreateUniqueFile(folder, prefix, created, error);
    }
    if (name.empty()) return {};
    if (use != WorkingFileUse::Discarded) {
      NoteTransientFile(name);
      return name;
    }
    // The name GetTempFileNameA reserved is taken over by a holder that
    // the system deletes the file with, whatever ends the program.
    DeleteFile(name);
    error = holder.Open(name, OpenMode::CreateNewDeletedOnClose);
    if (error == 0) return name;
    if (ClassifyOsError(error) != OsErrorKind::AlreadyExists) return {};
  }
  return {};
}

}  // namespace platform
