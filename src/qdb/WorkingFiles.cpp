#include "qdb/WorkingFiles.h"

#include <cstdint>

#include "platform/Files.h"
#include "platform/writeback/WorkingFile.h"
#include "qdb/FileErrors.h"
#include "qdb/QDBFormat.h"
#include "qdb/SectionIO.h"

namespace qdb {

void CreateWorkingFiles(TWorkingFiles& files, platform::OsFile& data, platform::OsFile& index) {
  platform::Env& env = *files.Env;
  const std::string folder = env.TempFolder();
  const auto create = [&env, &folder](std::string_view prefix, platform::OsFile& holder,
                                      platform::OsFile& file) {
    int error = 0;
    std::string name =
        env.CreateWorkingFile(folder, prefix, platform::WorkingFileUse::Discarded, holder, error);
    if (name.empty()) RaiseOsFileError(error, folder);
    error = env.Open(file, name, platform::OpenMode::ReadWrite);
    if (error != 0) RaiseOsFileError(error, folder);
    return name;
  };
  try {
    files.DataName = create("QDB", files.DataHolder, data);
    files.IndexName = create("QIX", files.IndexHolder, index);
  } catch (...) {
    data.Close();
    DeleteWorkingFiles(files);
    throw;
  }
}

void CreateEmptyWorkingFiles(const std::string& fileName, TWorkingFiles& files) {
  platform::OsFile data;
  platform::OsFile index;
  CreateWorkingFiles(files, data, index);
  try {
    uint8_t count[kLengthSize];
    PutInt32(count, 0);
    WriteAll(index, count, kLengthSize, fileName);
  } catch (...) {
    data.Close();
    index.Close();
    DeleteWorkingFiles(files);
    throw;
  }
}

void DeleteWorkingFiles(TWorkingFiles& files) noexcept {
  if (!files.DataName.empty()) platform::DeleteFile(files.DataName);
  if (!files.IndexName.empty()) platform::DeleteFile(files.IndexName);
  files.DataHolder.Close();
  files.IndexHolder.Close();
  files.DataName.clear();
  files.IndexName.clear();
  files.DataInPlace = false;
}

}  // namespace qdb
