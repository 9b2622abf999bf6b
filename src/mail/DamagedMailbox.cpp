#include "mail/DamagedMailbox.h"

#include <random>

#include "mail/TR3StoredForm.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "platform/writeback/TransientFiles.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBRescue.h"

namespace mail {

namespace {

std::string Messages(int64_t count) {
  return std::to_string(count) + (count == 1 ? " message" : " messages");
}

std::string TemporaryMailboxName(platform::Env& env) {
  std::random_device random;
  return env.TempFolder() + platform::kPathDelimiter + "QDR" + std::to_string(random()) +
         std::to_string(random()) + ".trm";
}

}  // namespace

RescuedMailbox::~RescuedMailbox() {
  if (path.empty()) return;
  platform::DeleteFile(path);
  platform::ForgetTransientFile(path);
}

bool IsDamagedMailboxError(std::string_view error, const std::string& sourcePath) {
  // The database names the file as it opened it, which may be spelled
  // otherwise than the walk's path ("/" against "\\" on Windows): the name
  // is compared as a path, the text around it as text. A damaged
  // destination is no damaged source.
  const std::string_view format = qdb::kMsgNotValid;
  const size_t name = format.find("%s");
  if (name == std::string_view::npos) return false;
  const std::string_view before = format.substr(0, name);
  const std::string_view after = format.substr(name + 2);
  if (error.size() <= before.size() + after.size() || error.substr(0, before.size()) != before ||
      error.substr(error.size() - after.size()) != after) {
    return false;
  }
  const std::string named(error.substr(before.size(), error.size() - before.size() - after.size()));
  return named == sourcePath || platform::IsSamePath(named, sourcePath);
}

std::unique_ptr<RescuedMailbox> RescueMailbox(platform::Env& env, const std::string& sourcePath,
                                              const qdb::TPassword* password) {
  const TR3StoredForm form;
  qdb::TRescueOptions options;
  options.Form = &form;
  options.Env = &env;
  if (password != nullptr) options.Password = *password;
  struct WipeOptions {
    qdb::TRescueOptions& options;
    ~WipeOptions() {
      if (options.Password) qdb::WipePassword(*options.Password);
    }
  } wipe{options};
  qdb::TRescue rescue(sourcePath, options);

  auto rescued = std::make_unique<RescuedMailbox>();
  rescued->rescued = static_cast<int64_t>(rescue.Items().size());
  if (rescue.IndexedItems()) rescued->lost = rescue.LostItems();
  rescued->scanned = rescue.Scanned();
  const std::string path = TemporaryMailboxName(env);
  qdb::TQDB mailbox(env);
  mailbox.SetCreateOnWriteBack(true);
  mailbox.SetAddsDefaultExtension(false);
  mailbox.SetFileName(path);
  try {
    // What was protected stays so in the temporary folder.
    if (password != nullptr) mailbox.SetPassword(*password);
    for (const auto& item : rescue.Items()) {
      platform::MemoryStream bytes;
      rescue.ReadItem(item, bytes);
      bytes.SetPosition(0);
      mailbox.SetCompression((item.Flags & qdb::TIndex::kCompressed) != 0);
      mailbox.AddItem(bytes, item.Key);
    }
    mailbox.SetFileName("");
  } catch (...) {
    mailbox.SetSaveOnClose(false);
    mailbox.SetFileName("");
    throw;
  }
  // Deleted with the rescue, or when the program is interrupted.
  platform::NoteTransientFile(path);
  rescued->path = path;
  return rescued;
}

std::string DamagedMailboxText(const std::string& sourcePath, const RescuedMailbox& rescued) {
  std::string text = sourcePath + " is damaged: " + Messages(rescued.rescued) + " rescued, ";
  text += rescued.lost ? std::to_string(*rescued.lost) + " could not be read"
                       : "how many could not be read is unknown";
  if (rescued.scanned && rescued.rescued > 0) {
    text += " (messages deleted long ago may be among those rescued)";
  }
  return text;
}

}  // namespace mail
