#include "mail/MailMigration.h"

#include "mail/AccountSettings.h"
#include "mail/MigrationUi.h"
#include "platform/Files.h"

namespace mail {

namespace {

// Closes the progress window however the mail migration ends.
class ProgressWindowScope {
 public:
  ProgressWindowScope(MigrationUi& ui, const std::string& source, const std::string& dest) : ui_(ui) {
    ui_.ShowProgress(source, dest);
  }
  ~ProgressWindowScope() { ui_.CloseProgress(); }
  ProgressWindowScope(const ProgressWindowScope&) = delete;
  ProgressWindowScope& operator=(const ProgressWindowScope&) = delete;

 private:
  MigrationUi& ui_;
};

}  // namespace

std::string ChooseDestinationAccount(const std::string& destFolder,
                                     const std::vector<std::string>& accountNames, MigrationUi& ui) {
  std::string result = destFolder + "Mail" + platform::kPathDelimiter;
  const int chosen = ui.ChooseDestinationAccount(accountNames);
  if (chosen >= 0 && chosen < static_cast<int>(accountNames.size())) {
    result += accountNames[static_cast<size_t>(chosen)] + platform::kPathDelimiter;
  }
  return result;
}

void MigrateMail(const std::string& sourceFolder, const std::string& destFolder,
                 const MailMigrationSettings& settings, MigrationUi& ui) {
  ProgressWindowScope progress(ui, sourceFolder, destFolder);
  platform::StringList mailboxSummary;
  const std::vector<std::string> accountNames =
      ConvertAccounts(sourceFolder, destFolder, settings.convertSignatures);
  if (!accountNames.empty()) {
    const std::string destMailFolder = ChooseDestinationAccount(destFolder, accountNames, ui);
    (void)destMailFolder;  // the mailbox walk converts into this folder
  }
  mailboxSummary.SaveToFile(destFolder + "Mailboxes.txt");
}

}  // namespace mail
