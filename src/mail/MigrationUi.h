// The one interface through which a migration run talks to the user.
//
// The windows' run (app::WindowRun, under both the Qt and the Win32
// windows), the command line (ConsoleUi) and the scripted fake of the tests
// each implement it; app::ReportingUi stands in front of one to keep the
// report. The core never opens a window itself: it asks this interface,
// and every answer comes back as a return value. Calls come from the thread
// that runs the migration.
#pragma once

#include <string>
#include <vector>

namespace mail {

struct RunReport;

enum class MessageIcon { Information, Warning, Error };

class MigrationUi {
 public:
  virtual ~MigrationUi() = default;

  // A modal message box with one OK button ("Migration completed!", "Done").
  virtual void ShowMessageBox(const std::string& text, const std::string& caption,
                              MessageIcon icon) = 0;
  // The simple message dialog with one button, captioned with the program's
  // title: how a failed mailbox is reported.
  virtual void ShowMessage(const std::string& text) = 0;

  // The main window takes no input while a run is under way.
  virtual void SetMainWindowEnabled(bool /*enabled*/) {}

  // The progress window, shown from the start to the end of the mail migration.
  virtual void ShowProgress(const std::string& sourceFolder, const std::string& destFolder) = 0;
  // The mailbox in work, the bar's range (its message count) and the
  // messages done before: 0 for a new mailbox, whose bar starts empty at
  // "0 of 120 messages"; those of earlier runs for one continued. Nothing of
  // the mailbox before stays in view (see MessageCountText).
  virtual void SetProgressMailbox(const std::string& mailboxPath, int messageCount,
                                  int messagesDone) = 0;
  // The messages done: the bar's position and the count text ("3 of 120
  // messages" once the third message is converted).
  virtual void SetProgressMessage(int position, const std::string& text) = 0;
  virtual void CloseProgress() = 0;

  // Asks which account receives the converted mail; the first is
  // preselected. The index of the chosen account, or -1 for none.
  virtual int ChooseDestinationAccount(const std::vector<std::string>& accountNames) = 0;

  // Asks for the password of a protected database file. False when the
  // user gives none.
  virtual bool RequestPassword(const std::string& fileName, std::string& password) = 0;
  // How the user gives this front end a password it had none for ("use
  // --password-file FILE"), added to the failure; empty where it asks.
  virtual std::string PasswordRemedy() const { return {}; }
  // How many answers one protected file is given before it fails: a person
  // has three tries, a list of passwords as many as it holds.
  virtual int PasswordAnswersAllowed() const { return 3; }
  // The answer given for `fileName` was wrong and another is asked for:
  // the next question says so.
  virtual void PasswordRefused(const std::string& /*fileName*/) {}
  // Whether the last answer to a password question asked that the mailbox
  // it opened stay protected once converted (as `MailboxOptions::keepProtection`).
  virtual bool ProtectionKept() const { return false; }

  // Asked between messages and between steps of a run: true once the user
  // has asked the run to stop. May be answered from a flag that another
  // thread or a signal handler sets.
  virtual bool StopRequested() { return false; }
  // Asked before a run starts that would not fit in the free space, with the
  // text that says why: true lets it start all the same.
  virtual bool StartShortOfRoom(const std::string& /*text*/) { return false; }

  // The closing box of a run ("Migration completed!", "Done"), with the
  // run's report as its details.
  virtual void ShowCompletion(const std::string& text, const std::string& caption,
                              const RunReport& /*report*/) {
    ShowMessageBox(text, caption, MessageIcon::Information);
  }

  // Reports for a summary at the end of the run; nothing is written to disk.
  virtual void MailboxConverted(const std::string& /*destPath*/, int /*messageCount*/) {}
  virtual void MailboxFailed(const std::string& /*sourcePath*/, const std::string& /*message*/) {}
  virtual void AttachmentMissing(const std::string& /*path*/) {}
  // A mailbox converted in full by an earlier run, skipped this time.
  virtual void MailboxAlreadyConverted(const std::string& /*destPath*/) {}
  // A mailbox that an earlier run cut short, continued after its first
  // `messagesBefore` messages.
  virtual void MailboxResumed(const std::string& /*destPath*/, int /*messagesBefore*/) {}
  // A mailbox cut short by a stop, holding the messages converted so far.
  virtual void MailboxStopped(const std::string& /*destPath*/, int /*messagesConverted*/) {}
  // A mailbox that fails after this run converted `messagesConverted`
  // messages into it, which it keeps; MailboxFailed follows.
  virtual void MailboxKeptBeforeFailure(const std::string& /*destPath*/,
                                        int /*messagesConverted*/) {}
  // `count` messages of `sourcePath` that could not be read were passed over
  // and are not in its destination (this run's, or an earlier run's again).
  virtual void MessagesPassedOver(const std::string& /*sourcePath*/, int /*count*/) {}
  // The damaged `sourcePath` was rescued, and its outcome is that of what
  // was rescued of it.
  virtual void MailboxRescued(const std::string& /*sourcePath*/) {}
  // A mailbox whose new file was read back before it replaced the old one,
  // holding the `messageCount` messages this run wrote as written.
  virtual void MailboxWrittenChecked(const std::string& /*destPath*/, int /*messageCount*/) {}
  // A mailbox converted from a protected source and written without protection.
  virtual void MailboxUnprotected(const std::string& /*destPath*/) {}
  // An attachment file found elsewhere than the path written in its message.
  virtual void AttachmentFoundElsewhere(const std::string& /*written*/,
                                        const std::string& /*used*/) {}
  // An attachment file taken in from `used`, outside the source folder.
  virtual void AttachmentTakenFromOutside(const std::string& /*written*/,
                                          const std::string& /*used*/) {}
  // A failure the run went on from (an account, a copy, a folder), in words.
  virtual void ProblemReported(const std::string& /*text*/) {}
};

}  // namespace mail
