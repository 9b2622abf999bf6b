// The mail migration of a run: the account settings, the choice of the
// destination account, the walk of the 3.5 mailbox tree and "Mailboxes.txt".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mail/AttachmentLookup.h"
#include "mail/MailboxConversion.h"
#include "mail/MailboxList.h"

namespace mail {

class MigrationUi;

struct MailMigrationSettings {
  bool convertSignatures = false;
  std::string sourceMailDir;  // root of the 3.5 mailbox tree, ending in the separator
  MailboxOptions mailboxes;   // its Env is the one every file of the mail goes through
  // Folders that hold the files of the old machine's drives, for attachment paths.
  std::vector<DriveMapping> drives;
};

// Converts accounts and mail from `sourceFolder` into `destFolder`, both
// ending in the separator; the destination's "Mail" folder exists. Errors of
// single mailboxes are reported through `ui`; others pass to the caller.
void MigrateMail(const std::string& sourceFolder, const std::string& destFolder,
                 const MailMigrationSettings& settings, MigrationUi& ui);

// Converts every ".trm" mailbox of `sourceFolder` into `destFolder` (both
// ending in the separator, the destination existing), and recursively those
// of its ".fld" folders into folders of the same names, linked ones too. A
// folder reached again (through a link) is reported and not entered again,
// so a link back to a parent cannot make the walk endless.
// Attachment files are looked for through `options.attachments` when given.
// Every mailbox finished goes into `mailboxes`, which is saved after it,
// also when a stop follows.
void ConvertMailFolder(const std::string& sourceFolder, const std::string& destFolder,
                       MailboxList& mailboxes, MigrationUi& ui, const MailboxOptions& options = {});

// The walk of a 3.5 mailbox tree, without converting anything: `enterFolder`
// with the source and destination folders of every ".fld" folder before its
// content, and
// `visitMailbox` with the source and destination paths of every ".trm"
// mailbox, in the order of the walk; `folderRepeated` with the source path
// of a ".fld" folder that is a folder entered already (by its device and
// file number), and the path it was first entered by: it is not entered again.
// A ".fld" folder or ".trm" mailbox whose name holds a control character
// goes to `refuseName` instead (a folder with its content untouched).
struct MailFolderVisitor {
  std::function<void(const std::string& sourceFolder, const std::string& destFolder)> enterFolder;
  std::function<void(const std::string& sourcePath, const std::string& destPath)> visitMailbox;
  std::function<void(const std::string& sourcePath, bool isFolder)> refuseName;
  std::function<void(const std::string& path, const std::string& first)> folderRepeated;
};
void WalkMailFolder(const std::string& sourceFolder, const std::string& destFolder,
                    const MailFolderVisitor& visitor);

// The report of a folder reached again: a link loop when `first` lies above
// `path`, else a second way to a folder entered already.
std::string RepeatedFolderText(const std::string& path, const std::string& first);

// The extension of a name, from its last dot on, with A-Z in small letters;
// empty for a name without a dot.
std::string FoldedExtension(const std::string& name);

// Asks for the destination account and returns the destination mail folder:
// destFolder + "Mail/", followed by the account and a separator when one is chosen.
std::string ChooseDestinationAccount(const std::string& destFolder,
                                     const std::vector<std::string>& accountNames, MigrationUi& ui);

}  // namespace mail
