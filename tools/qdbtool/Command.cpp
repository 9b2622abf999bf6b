#include "Command.h"

#include <optional>

#include "platform/ControlCharacters.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/PasswordFile.h"
#include "qdb/FileErrors.h"
#include "qdb/Password.h"
#include "qdb/QDBErrors.h"

namespace qdbtool {

void Command::AddFileOptions(CLI::App* sub) {
  sub->add_option("FILE", file_, "database file")->required();
  sub->add_option("--password-file", passwordFile_,
                  "file of passwords, one a line (UTF-8, UTF-16 with a byte-order mark, or "
                  "the ANSI code page), tried in turn on a protected database");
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
  const platform::PasswordList passwords = platform::ReadPasswordFile(passwordFile_);
  if (passwords.Empty()) {
    throw platform::Exception("The password file " + passwordFile_ + " holds no password");
  }
  return passwords.Texts().front();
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
    db.SetFileName(name);
    return;
  }
  // Each password of the file in turn, read when the database first asks.
  std::optional<platform::PasswordList> passwords;
  size_t next = 0;
  db.OnDemandPassword = [&](qdb::TQDB&, qdb::TPassword& password) {
    if (!passwords) passwords = platform::ReadPasswordFile(passwordFile_);
    if (next < passwords->Texts().size()) password = passwords->Texts()[next];
    ++next;
  };
  // The question refers to this call's list: it goes with the call.
  struct ForgetQuestion {
    qdb::TQDB& db;
    ~ForgetQuestion() { db.OnDemandPassword = nullptr; }
  } forget{db};
  for (;;) {
    try {
      db.SetFileName(name);
      return;
    } catch (const qdb::EQDBInvalidPW&) {
      if (!passwords || next >= passwords->Texts().size()) throw;
    }
  }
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
