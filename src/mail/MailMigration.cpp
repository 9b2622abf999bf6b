#include "mail/MailMigration.h"

#include <map>

#include "mail/AccountSettings.h"
#include "mail/DestinationPathLimit.h"
#include "mail/MailboxConversion.h"
#include "mail/MigrationUi.h"
#include "mail/RunStopped.h"
#include "platform/ControlCharacters.h"
#include "platform/Files.h"
#include "platform/FolderIdentity.h"
#include "platform/FolderText.h"
#include "platform/OsErrors.h"
#include "platform/StringList.h"

namespace mail {

namespace {

// Closes the progress window however the mail migration ends.
class ProgressWindowScope {
 public:
  // If ShowProgress throws, the destructor does not run and CloseProgress is not called.
  ProgressWindowScope(MigrationUi& ui, const std::string& source, const std::string& dest)
      : ui_(ui) {
    ui_.ShowProgress(source, dest);
  }
  ~ProgressWindowScope() { ui_.CloseProgress(); }
  ProgressWindowScope(const ProgressWindowScope&) = delete;
  ProgressWindowScope& operator=(const ProgressWindowScope&) = delete;

 private:
  MigrationUi& ui_;
};

}  // namespace

// "Old.Box.TRM" gives ".trm". Only the bytes A-Z change, whatever the locale, so the result is as
// long as the original extension, which WalkMailFolder relies on to cut it off.
std::string FoldedExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string extension = name.substr(dot);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

namespace {

// The walk of one folder; `entered` holds every folder entered so far, with
// the path it was entered by.
void WalkFolder(const std::string& sourceFolder, const std::string& destFolder,
                const MailFolderVisitor& visitor,
                std::map<platform::FolderIdentity, std::string>& entered) {
  for (const platform::FolderEntry& entry : platform::ListFolder(sourceFolder)) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string extension = FoldedExtension(entry.name);
    const bool isFolder = entry.kind == platform::EntryKind::Folder;
    if (platform::HoldsControlCharacter(entry.name) &&
        (isFolder ? extension == ".fld"
                  : entry.kind == platform::EntryKind::File && extension == ".trm")) {
      if (visitor.refuseName) visitor.refuseName(sourceFolder + entry.name, isFolder);
      continue;
    }
    if (isFolder) {
      if (extension != ".fld") continue;
      const std::string path = sourceFolder + entry.name;
      const auto identity = platform::IdentifyFolder(path);
      // A link that cannot be told apart from the folders entered could lead back.
      if (!identity && entry.isLink) continue;
      if (identity) {
        const auto [first, isNew] = entered.emplace(*identity, path);
        if (!isNew) {
          if (visitor.folderRepeated) visitor.folderRepeated(path, first->second);
          continue;
        }
      }
      if (visitor.enterFolder) visitor.enterFolder(path, destFolder + entry.name);
      WalkFolder(path + platform::kPathDelimiter,
                 destFolder + entry.name + platform::kPathDelimiter, visitor, entered);
    } else if (entry.kind == platform::EntryKind::File && extension == ".trm") {
      const std::string baseName = entry.name.substr(0, entry.name.size() - extension.size());
      visitor.visitMailbox(sourceFolder + entry.name, destFolder + baseName + ".kmx");
    }
  }
}

}  // namespace

void WalkMailFolder(const std::string& sourceFolder, const std::string& destFolder,
                    const MailFolderVisitor& visitor) {
  // An empty mail location names no folder (listing it would list the current one).
  if (sourceFolder.empty()) return;
  std::map<platform::FolderIdentity, std::string> entered;
  if (const auto root = platform::IdentifyFolder(sourceFolder)) {
    entered.emplace(*root, platform::RemoveTrailingSlash(sourceFolder));
  }
  WalkFolder(sourceFolder, destFolder, visitor, entered);
}

std::string RepeatedFolderText(const std::string& path, const std::string& first) {
  const std::string above = first + platform::kPathDelimiter;
  if (path.compare(0, above.size(), above) == 0) {
    return "The folder " + path + " is a link back to " + first +
           ", a folder above it: this link loop is not followed";
  }
  return "The folder " + path + " is the folder " + first +
         ", entered already: its mailboxes are converted once";
}

void ConvertMailFolder(const std::string& sourceFolder, const std::string& destFolder,
                       MailboxList& mailboxes, MigrationUi& ui, const MailboxOptions& options) {
  WalkMailFolder(sourceFolder, destFolder,
                 {[&ui](const std::string& source, const std::string& folder) {
                    // Its mailboxes are each reported as too deep to be written.
                    if (!DestinationPathProblem(folder).empty()) return;
                    if (platform::CreateFolderLike(folder, source)) return;
                    const int error = platform::LastOsError();
                    if (!platform::FolderExists(folder)) {
                      ui.ProblemReported(platform::FolderFailedText(folder, error));
                    }
                  },
                  [&](const std::string& sourcePath, const std::string& destPath) {
                    if (ui.StopRequested()) throw RunStopped();
                    const std::string tooLong = DestinationPathProblem(destPath);
                    if (!tooLong.empty()) {
                      ui.MailboxFailed(sourcePath, tooLong);
                      ui.ShowMessage(MailboxErrorText(tooLong, sourcePath, destPath));
                      return;
                    }
                    // The list on disk names the mailbox as soon as it stands, so
                    // that a run killed after it still leaves it listed.
                    platform::StringList summary;
                    try {
                      ConvertMailbox(sourcePath, destPath, summary, ui, options);
                    } catch (const RunStopped&) {
                      mailboxes.Put(summary);
                      mailboxes.Save();
                      throw;
                    }
                    mailboxes.Put(summary);
                    mailboxes.Save();
                  },
                  [&ui](const std::string& sourcePath, bool isFolder) {
                    const std::string reason(kControlCharacterReason);
                    const std::string text = (isFolder ? "The folder " : "The mailbox ") +
                                             platform::EscapedControlCharacters(sourcePath) +
                                             " was not converted: " + reason;
                    if (isFolder) {
                      ui.ProblemReported(text);
                    } else {
                      ui.MailboxFailed(sourcePath, reason);
                      ui.ShowMessage(text);
                    }
                  },
                  [&ui](const std::string& path, const std::string& first) {
                    ui.ProblemReported(RepeatedFolderText(path, first));
                  }});
}

std::string ChooseDestinationAccount(const std::string& destFolder,
                                     const std::vector<std::string>& accountNames,
                                     MigrationUi& ui) {
  std::string result = destFolder + "Mail" + platform::kPathDelimiter;
  const int chosen = ui.ChooseDestinationAccount(accountNames);
  // Any index outside the list, such as -1, counts as no choice, and the mail goes directly into
  // the "Mail" folder.
  if (chosen >= 0 && chosen < static_cast<int>(accountNames.size())) {
    result += accountNames[static_cast<size_t>(chosen)] + platform::kPathDelimiter;
  }
  return result;
}

void MigrateMail(const std::string& sourceFolder, const std::string& destFolder,
                 const MailMigrationSettings& settings, MigrationUi& ui) {
  ProgressWindowScope progress(ui, sourceFolder, destFolder);
  // What earlier runs listed stays listed.
  MailboxList mailboxes(destFolder + "Mailboxes.txt", *settings.mailboxes.env);
  std::vector<std::string> failedAccounts;
  const std::vector<std::string> accountNames = ConvertAccounts(
      sourceFolder, destFolder, settings.convertSignatures,
      [&](const std::string& account, const std::string& reason) {
        failedAccounts.push_back(account);
        ui.ProblemReported("The account \"" + platform::EscapedControlCharacters(account) +
                           "\" was not converted: " + reason);
      },
      *settings.mailboxes.env);
  if (!accountNames.empty()) {
    const std::string destMailFolder = ChooseDestinationAccount(destFolder, accountNames, ui);
    for (const std::string& account : failedAccounts) {
      if (destMailFolder !=
          destFolder + "Mail" + platform::kPathDelimiter + account + platform::kPathDelimiter) {
        continue;
      }
      // Its folder is missing or lies elsewhere: the mail has nowhere to go.
      ui.ProblemReported("No mail was converted: the chosen account \"" +
                         platform::EscapedControlCharacters(account) + "\" was not converted.");
      mailboxes.Save();
      return;
    }
    try {
      const AttachmentLookup attachments(sourceFolder, settings.drives);
      MailboxOptions options = settings.mailboxes;
      options.attachments = &attachments;
      ConvertMailFolder(settings.sourceMailDir, destMailFolder, mailboxes, ui, options);
    } catch (const RunStopped&) {
      // The mailboxes converted before the stop are listed all the same.
      mailboxes.Save();
      throw;
    }
  }
  mailboxes.Save();
}

}  // namespace mail
