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
}

void Command::Open(qdb::TQDB& db, bool readOnly, bool mayCreate) {
  if (!mayCreate) {
    // The name the database opens: in full, with ".QDB" when it has no extension.
    std::string name = platform::ExpandFileName(file_);
    if (platform::ExtractFileName(name).find('.') == std::string::npos) name += ".QDB";
    if (!platform::FileExists(name)) qdb::RaiseFileError(qdb::kFileErrorNotFound, {}, name);
  }
  db.SetReadOnly(readOnly);
  if (!passwordFile_.empty()) {
    db.OnDemandPassword = [this](qdb::TQDB&, qdb::TPassword& password) {
      std::string text;
      if (!platform::ReadWholeFile(passwordFile_, text)) {
        throw platform::EFOpenError(passwordFile_, 0);
      }
      const size_t end = text.find_first_of("\r\n");
      password.assign(text, 0, end == std::string::npos ? text.size() : end);
      qdb::WipePassword(text);
    };
  }
  db.SetFileName(file_);
}

int32_t Command::Find(qdb::TQDB& db, const std::string& key) {
  const int32_t index = db.IndexOfKey(key);
  if (index < 0) throw qdb::EQDBBadKey(platform::FormatMessage(qdb::kMsgBadKey, key));
  return index;
}

std::string Command::KeyText(const std::string& key) {
  return platform::TerminalText(platform::EscapedControlCharacters(key));
}

}  // namespace qdbtool
