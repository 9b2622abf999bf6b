#include "Command.h"

#include "platform/ControlCharacters.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/SystemText.h"
#include "qdb/FileErrors.h"
#include "qdb/Password.h"
#include "qdb/QDBErrors.h"

namespace qdbtool {

void Command::AddFileOptions(CLI::App* sub) {
  sub->add_option("FILE", file_, "database file")->required();
  sub->add_option("--password-file", passwordFile_,
                  "file whose first line is the password of a protected database");
  sub->footer(kExitStatusText);
}

std::string Command::FileName() const {
  std::string name = platform::ExpandFileName(file_);
  // A file such as "Inbox" is opened as it is; only a missing one gets ".QDB".
  if (platform::ExtractFileName(name).find('.') == std::string::npos &&
      !platform::FileExists(name)) {
    name += ".QDB";
  }
  return name;
}

qdb::TPassword Command::ReadPasswordFile() const {
  std::string text;
  if (!platform::ReadWholeFile(passwordFile_, text)) throw platform::EFOpenError(passwordFile_, 0);
  const size_t end = text.find_first_of("\r\n");
  qdb::TPassword password;
  password.assign(text, 0, end == std::string::npos ? text.size() : end);
  qdb::WipePassword(text);
  return password;
}

void Command::Open(qdb::TQDB& db, bool readOnly, bool mayCreate) {
  const std::string name = FileName();
  if (!mayCreate && !platform::FileExists(name)) {
    qdb::RaiseFileError(qdb::kFileErrorNotFound, {}, name);
  }
  db.SetReadOnly(readOnly);
  db.SetAddsDefaultExtension(false);
  if (passwordFile_.empty()) {
    db.OnDemandPassword = [name](qdb::TQDB&, qdb::TPassword&) { throw EPasswordNeeded(name); };
  } else {
    db.OnDemandPassword = [this](qdb::TQDB&, qdb::TPassword& password) {
      password = ReadPasswordFile();
    };
  }
  db.SetFileName(name);
}

int32_t Command::Find(qdb::TQDB& db, const std::string& key) {
  const int32_t index = db.IndexOfKey(key);
  if (index < 0) throw qdb::EQDBBadKey(platform::FormatMessage(qdb::kMsgBadKey, key));
  return index;
}

std::string Command::KeyText(const std::string& key) {
  return platform::EscapedControlCharacters(key);
}

}  // namespace qdbtool
