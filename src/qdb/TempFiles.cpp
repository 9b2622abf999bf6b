#include "qdb/TempFiles.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace qdb {

std::string CreateTempFile(platform::Env& env, const std::string& folder, std::string_view prefix,
                           platform::OsFile& file, int& error) {
  return env.CreateUniqueFile(folder, prefix, file, error);
}

std::string MakeTempFileName(platform::Env& env, std::string_view prefix) {
  platform::OsFile file;
  int error = 0;
  return CreateTempFile(env, env.TempFolder(), prefix, file, error);
}

void ReplaceFile(const std::string& source, const std::string& target) {
  if (platform::RenameFile(source, target)) return;
  if (!platform::CopyFileReplacing(source, target)) throw platform::EFCreateError(target, 0);
  platform::DeleteFile(source);
}

}  // namespace qdb
