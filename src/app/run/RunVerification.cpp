#include "app/run/RunVerification.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stop_token>
#include <thread>

#include "app/run/ErrorMessage.h"
#include "app/run/RunMailboxes.h"
#include "mail/AccountSettings.h"
#include "mail/AttachmentLookup.h"
#include "mail/ConversionRecord.h"
#include "mail/DamagedMailbox.h"
#include "mail/DamagedMessage.h"
#include "mail/EncodedMessages.h"
#include "mail/MailboxConversion.h"
#include "mail/MailboxProtection.h"
#include "mail/MigrationUi.h"
#include "mail/PayloadFields.h"
#include "mail/RunStopped.h"
#include "platform/ContentHash.h"
#include "platform/ControlCharacters.h"
#include "platform/Env.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"

namespace app {

namespace {

// The items of a destination mailbox by one of their digests, each taken
// at most once: a message found in place is not found again for another.
// Holds 16 bytes of hash and two numbers per item, never a payload.
class ItemsByDigest {
 public:
  void Add(const platform::ContentHash& digest, int32_t item) {
    sorted_.emplace_back(digest, item);
  }
  void Sort() {
    std::sort(sorted_.begin(), sorted_.end());
    next_.resize(sorted_.size());
    for (size_t i = 0; i < next_.size(); ++i) next_[i] = static_cast<int32_t>(i);
  }
  // An item with `digest` that `taken` does not hold, then taken; -1 when none.
  int32_t Take(const platform::ContentHash& digest, std::vector<bool>& taken) {
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair(digest, int32_t{0}));
    const int32_t found = FirstFree(static_cast<int32_t>(at - sorted_.begin()), taken);
    if (found == Size() || sorted_[static_cast<size_t>(found)].first != digest) return -1;
    const int32_t item = sorted_[static_cast<size_t>(found)].second;
    taken[static_cast<size_t>(item)] = true;
    return item;
  }

 private:
  int32_t Size() const { return static_cast<int32_t>(sorted_.size()); }
  int32_t Following(int32_t at) const {
    const int32_t next = next_[static_cast<size_t>(at)];
    return next > at ? next : at + 1;
  }
  // The first place from `at` on whose item is not taken. The taken ones
  // passed over are skipped at once next time, so that many copies of one
  // message cost no more than one each.
  int32_t FirstFree(int32_t at, const std::vector<bool>& taken) {
    int32_t free = at;
    while (free < Size() && taken[static_cast<size_t>(sorted_[static_cast<size_t>(free)].second)]) {
      free = Following(free);
    }
    for (int32_t place = at; place < free;) {
      const int32_t next = Following(place);
      next_[static_cast<size_t>(place)] = free;
      place = next;
    }
    return free;
  }

  std::vector<std::pair<platform::ContentHash, int32_t>> sorted_;
  std::vector<int32_t> next_;
};

// Closes a database opened read-only, however the verification ends.
class ReadOnlyDatabase {
 public:
  explicit ReadOnlyDatabase(qdb::TQDB& database) : database_(database) {}
  ~ReadOnlyDatabase() {
    try {
      database_.SetFileName("");
    } catch (...) {
      // Read-only: nothing is written back.
    }
  }
  ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
  ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

 private:
  qdb::TQDB& database_;
};

class MailboxVerifier {
 public:
  // The mailboxes are opened through `env`.
  MailboxVerifier(const mail::AttachmentLookup& lookup, mail::MigrationUi& ui, platform::Env& env)
      : lookup_(lookup), ui_(ui), env_(env) {}

  RunVerification::Mailbox Verify(const std::string& sourcePath, const std::string& destPath) {
    RunVerification::Mailbox mailbox;
    mailbox.sourcePath = sourcePath;
    mailbox.destPath = destPath;
    mail::KeptPassword sourcePassword;
    qdb::TQDB source(env_);
    source.SetCacheSize(0);
    // What a run rescues of a damaged mailbox, rescued the same way: its
    // messages are the ones a run converted. The file goes with the verifier.
    std::unique_ptr<mail::RescuedMailbox> rescued;
    try {
      mail::OpenSourceMailbox(source, sourcePath, ui_, &sourcePassword.text);
    } catch (...) {
      const std::string error = ErrorMessageOf(std::current_exception());
      try {
        if (mail::IsDamagedMailboxError(error, sourcePath)) {
          rescued = OpenRescued(source, sourcePath, sourcePassword);
        }
      } catch (...) {
        mailbox.failure = "what was rescued of the damaged source cannot be read: " +
                          ErrorMessageOf(std::current_exception());
        return mailbox;
      }
      if (!rescued) {
        mailbox.failure = "the source cannot be read: " + error;
        return mailbox;
      }
      mailbox.damage = mail::DamagedMailboxText(sourcePath, *rescued);
    }
    ReadOnlyDatabase sourceOpen(source);
    mailbox.messages = source.Count();
    if (!platform::FileExists(destPath)) {
      mailbox.destMissing = true;
      return mailbox;
    }
    qdb::TQDB dest(env_);
    dest.SetCacheSize(0);
    dest.SetReadOnly(true);
    mail::SetDestinationPasswordQuestion(dest, ui_, sourcePassword.text);
    try {
      dest.SetFileName(destPath);
    } catch (...) {
      mailbox.failure =
          "the destination mailbox cannot be read: " + ErrorMessageOf(std::current_exception());
      return mailbox;
    }
    ReadOnlyDatabase destOpen(dest);
    try {
      Compare(source, dest, mailbox);
    } catch (const mail::RunStopped&) {
      throw;
    } catch (...) {
      mailbox.failure = ErrorMessageOf(std::current_exception());
    }
    return mailbox;
  }

 private:
  // Rescues the damaged `sourcePath` as a run does and opens what was
  // rescued in `source`; null when nothing can be rescued.
  std::unique_ptr<mail::RescuedMailbox> OpenRescued(qdb::TQDB& source,
                                                    const std::string& sourcePath,
                                                    mail::KeptPassword& password) {
    bool protectedFile = false;
    auto rescued = mail::RescueDamagedMailbox(env_, sourcePath, ui_, password, protectedFile);
    if (!rescued) return nullptr;
    if (protectedFile) {
      mail::OpenMailboxWithPassword(source, rescued->path, password.text);
    } else {
      mail::OpenSourceMailbox(source, rescued->path, ui_);
    }
    return rescued;
  }

  struct Unmatched {
    int32_t message;
    platform::ContentHash identity;
  };

  // Ends early when `stop` is asked for: the verification is not finished then.
  void IndexDestination(qdb::TQDB& dest, const std::stop_token& stop) {
    byContent_ = {};
    byIdentity_ = {};
    for (int32_t i = 0; i < dest.Count() && !stop.stop_requested(); ++i) {
      item_.SetSize(0);
      dest.SetItemIndex(i);
      dest.GetItem(item_);
      const mail::PayloadDigests digests = mail::DigestPayload(item_.View(), scratch_);
      byContent_.Add(digests.content, i);
      byIdentity_.Add(digests.identity, i);
    }
    byContent_.Sort();
    byIdentity_.Sort();
  }

  // The destination is read on a second thread while the source's messages
  // are made on this one: each side alone takes about as long as a run.
  void Compare(qdb::TQDB& source, qdb::TQDB& dest, RunVerification::Mailbox& mailbox) {
    std::exception_ptr indexFailure;
    std::vector<mail::PayloadDigests> made;
    std::vector<UnreadableMessage> passedOver;
    {
      // Left by an exception, the scope asks the thread to stop and waits for it.
      std::jthread indexer([&](std::stop_token stop) {
        try {
          IndexDestination(dest, stop);
        } catch (...) {
          indexFailure = std::current_exception();
        }
      });
      MakeMessages(source, mailbox, made, passedOver);
      indexer.join();  // the whole index: only a stop cuts it short
    }
    if (indexFailure) std::rethrow_exception(indexFailure);
    SortUnreadable(source, dest, passedOver, mailbox);
    std::vector<bool> taken(static_cast<size_t>(dest.Count()), false);
    // First every message found exactly, so that one that differs cannot take
    // the place of a copy of it that is in place.
    std::vector<Unmatched> unmatched;
    for (size_t i = 0, next = 0; i < made.size(); ++i) {
      if (next < passedOver.size() && passedOver[next].message == static_cast<int32_t>(i)) {
        ++next;
        continue;
      }
      if (byContent_.Take(made[i].content, taken) >= 0) {
        ++mailbox.found;
      } else {
        unmatched.push_back({static_cast<int32_t>(i), made[i].identity});
      }
    }
    // Then the rest by what names them, to tell the field that differs.
    std::vector<std::pair<int32_t, int32_t>> differing;  // message, item
    for (const Unmatched& message : unmatched) {
      const int32_t item = byIdentity_.Take(message.identity, taken);
      if (item >= 0) {
        differing.emplace_back(message.message, item);
      } else {
        mailbox.problems.push_back({message.message + 1, source.KeyAt(message.message), {}});
      }
    }
    for (const auto& [message, item] : differing) {
      mailbox.problems.push_back(
          {message + 1, source.KeyAt(message), DifferingField(source, dest, message, item)});
    }
    std::sort(mailbox.problems.begin(), mailbox.problems.end(),
              [](const auto& a, const auto& b) { return a.position < b.position; });
    mailbox.fromElsewhere = static_cast<int>(std::count(taken.begin(), taken.end(), false));
  }

  struct UnreadableMessage {
    int32_t message;
    std::string what;
  };

  // The unreadable messages that the destination's record of the run says
  // it passed over fail nothing: the run wrote nothing for them. Any other
  // one can no longer be read as the run read it.
  void SortUnreadable(qdb::TQDB& source, qdb::TQDB& dest,
                      const std::vector<UnreadableMessage>& unreadable,
                      RunVerification::Mailbox& mailbox) {
    if (unreadable.empty()) return;
    const mail::ConversionRecordSearch records =
        mail::FindConversionRecords(dest, source, mailbox.sourcePath, mailbox.destPath);
    const std::vector<int32_t> none;
    const std::vector<int32_t>& passedOver =
        records.match ? records.match->record.unreadable : none;
    for (const UnreadableMessage& message : unreadable) {
      const bool byTheRun =
          std::binary_search(passedOver.begin(), passedOver.end(), message.message);
      (byTheRun ? mailbox.passedOver : mailbox.unreadable).push_back(message.what);
    }
  }

  // The digests of the source's messages as a run makes them, up to the
  // first that cannot be made, which fails the mailbox.
  // `passedOver` receives the messages a run passes over, unreadable.
  void MakeMessages(qdb::TQDB& source, RunVerification::Mailbox& mailbox,
                    std::vector<mail::PayloadDigests>& made,
                    std::vector<UnreadableMessage>& passedOver) {
    const int32_t count = source.Count();
    made.reserve(static_cast<size_t>(count));
    std::string scratch;
    mail::EncodedMessages messages(source, 0, count, &lookup_, mail::ReadAheadPays({}, count));
    for (int32_t i = 0; i < count; ++i) {
      if (ui_.StopRequested()) throw mail::RunStopped();
      try {
        const mail::EncodedMessage& message = messages.Next(ui_);
        made.push_back(mail::DigestPayload(message.payload.View(), scratch));
      } catch (const mail::EUnreadableMessage& error) {
        // A run passes it over: it is not in the destination, and that is told.
        made.push_back({});
        passedOver.push_back({i, error.what()});
      } catch (...) {
        mailbox.failure = "message " + std::to_string(i + 1) + " (key \"" + source.KeyAt(i) +
                          "\") cannot be converted: " + ErrorMessageOf(std::current_exception());
        return;
      }
    }
  }

  // Makes message `message` again and reads item `item` to name the first
  // field in which they differ.
  std::string DifferingField(qdb::TQDB& source, qdb::TQDB& dest, int32_t message, int32_t item) {
    mail::EncodedMessages made(source, message, message + 1, &lookup_, false);
    const mail::EncodedMessage& encoded = made.Next(ui_);
    item_.SetSize(0);
    dest.SetItemIndex(item);
    dest.GetItem(item_);
    const auto expected = mail::SplitPayload(encoded.payload.View());
    const auto found = mail::SplitPayload(item_.View());
    std::string field = expected && found ? mail::FirstDifferingField(*expected, *found) : "";
    return field.empty() ? "payload" : field;
  }

  const mail::AttachmentLookup& lookup_;
  mail::MigrationUi& ui_;
  platform::Env& env_;
  platform::MemoryStream item_;
  std::string scratch_;
  ItemsByDigest byContent_;
  ItemsByDigest byIdentity_;
};

std::string Grouped(long long number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  for (size_t at = digits.size(); at > 3;) {
    at -= 3;
    digits.insert(at, ",");
  }
  return number < 0 ? "-" + digits : digits;
}

std::string Counted(long long count, const char* one, const char* many) {
  return Grouped(count) + " " + (count == 1 ? one : many);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

long long RunVerification::Messages() const {
  long long messages = 0;
  for (const auto& mailbox : mailboxes) messages += mailbox.messages;
  return messages;
}

long long RunVerification::Missing() const {
  long long missing = 0;
  for (const auto& mailbox : mailboxes) {
    missing += std::count_if(mailbox.problems.begin(), mailbox.problems.end(),
                             [](const Problem& problem) { return problem.differingField.empty(); });
  }
  return missing;
}

long long RunVerification::Differing() const {
  long long differing = 0;
  for (const auto& mailbox : mailboxes) {
    differing += static_cast<long long>(mailbox.problems.size());
  }
  return differing - Missing();
}

int RunVerification::MissingMailboxes() const {
  return static_cast<int>(
      std::count_if(mailboxes.begin(), mailboxes.end(),
                    [](const Mailbox& mailbox) { return mailbox.destMissing; }));
}

int RunVerification::Unreadable() const {
  return static_cast<int>(
      std::count_if(mailboxes.begin(), mailboxes.end(),
                    [](const Mailbox& mailbox) { return !mailbox.failure.empty(); }));
}

long long RunVerification::UnreadableMessages() const {
  long long unreadable = 0;
  for (const auto& mailbox : mailboxes) {
    unreadable += static_cast<long long>(mailbox.unreadable.size());
  }
  return unreadable;
}

long long RunVerification::PassedOver() const {
  long long passedOver = 0;
  for (const auto& mailbox : mailboxes) {
    passedOver += static_cast<long long>(mailbox.passedOver.size());
  }
  return passedOver;
}

int RunVerification::Rescued() const {
  return static_cast<int>(
      std::count_if(mailboxes.begin(), mailboxes.end(),
                    [](const Mailbox& mailbox) { return !mailbox.damage.empty(); }));
}

bool RunVerification::Failed() const {
  return destinationMissing || mailGoesNowhere || !missingLocations.empty() ||
         UnreadableMessages() > 0 || Missing() > 0 || Differing() > 0 || MissingMailboxes() > 0 ||
         Unreadable() > 0;
}

RunVerification VerifyMigration(const RunRequest& request, mail::MigrationUi& ui) {
  RunVerification verification;
  // Checked first: the walk refuses what a run would refuse.
  CheckRunFolders(request.sourceFolder, request.destFolder);
  verification.destinationMissing = !platform::FolderExists(request.destFolder);
  // Only the mail is verified: the other parts' folders are not looked for.
  RunRequest mailOnly = request;
  mailOnly.convertAddressBook = false;
  mailOnly.convertSignatures = false;
  const RunMailboxes found = WalkRunMailboxes(
      mailOnly, ui,
      {[&](const std::string& sourcePath, const std::string& destPath,
           const mail::AttachmentLookup& lookup) {
         MailboxVerifier verifier(lookup, ui, *request.env);
         verification.mailboxes.push_back(verifier.Verify(sourcePath, destPath));
       },
       [&](const std::string& sourcePath, bool isFolder) {
         // A run converts nothing under such a name: there is nothing to find.
         RunVerification::Mailbox refused;
         refused.sourcePath = sourcePath;
         refused.failure =
             "a run does not convert it: " + std::string(mail::kControlCharacterReason) +
             (isFolder ? "; nothing in it is converted" : "");
         verification.mailboxes.push_back(std::move(refused));
       }});
  verification.missingLocations = found.missingLocations;
  verification.badAccounts = found.badAccounts;
  verification.mailGoesNowhere = found.mailGoesNowhere;
  return verification;
}

std::vector<std::string> RunVerificationLines(const RunVerification& verification) {
  std::vector<std::string> lines;
  lines.push_back("Verification only: nothing was written.");
  lines.insert(lines.end(), verification.missingLocations.begin(),
               verification.missingLocations.end());
  for (const auto& [name, reason] : verification.badAccounts) {
    lines.push_back("The account " + Quoted(name) + " is not converted: " + reason);
  }
  lines.push_back("Mailboxes: " + Grouped(static_cast<long long>(verification.mailboxes.size())) +
                  " (" + Counted(verification.Messages(), "message", "messages") + ")");
  if (const int rescued = verification.Rescued()) {
    lines.push_back("Of these, rescued from damaged files: " + Grouped(rescued));
  }
  for (const auto& mailbox : verification.mailboxes) {
    const std::string head = "  " + platform::EscapedControlCharacters(mailbox.sourcePath) + ": ";
    const std::string destPath = platform::EscapedControlCharacters(mailbox.destPath);
    if (mailbox.destMissing) {
      lines.push_back(head + "the destination mailbox " + destPath + " is missing");
      continue;
    }
    if (!mailbox.failure.empty() && mailbox.found == 0 && mailbox.problems.empty()) {
      lines.push_back(head + platform::EscapedControlCharacters(mailbox.failure));
      continue;
    }
    std::string line = head + Grouped(mailbox.found) + " of " +
                       Counted(mailbox.messages, "message", "messages") + " in place in " +
                       destPath;
    if (mailbox.fromElsewhere > 0) {
      line += ", " + Counted(mailbox.fromElsewhere, "message", "messages") + " from elsewhere";
    }
    lines.push_back(line);
    if (!mailbox.damage.empty()) {
      lines.push_back("    " + platform::EscapedControlCharacters(mailbox.damage));
    }
    for (const auto& problem : mailbox.problems) {
      const std::string message = "    message " + Grouped(problem.position) + " (key " +
                                  Quoted(platform::EscapedControlCharacters(problem.key)) + ") ";
      lines.push_back(message + (problem.differingField.empty()
                                     ? "is missing"
                                     : "differs, first in its " + problem.differingField));
    }
    for (const std::string& passed : mailbox.passedOver) {
      lines.push_back("    " + platform::EscapedControlCharacters(passed) +
                      ": the run passed it over, as it could not be read");
    }
    for (const std::string& unreadable : mailbox.unreadable) {
      lines.push_back("    " + platform::EscapedControlCharacters(unreadable) +
                      ": it cannot be read now, and no run passed it over");
    }
    if (!mailbox.failure.empty()) {
      lines.push_back("    " + platform::EscapedControlCharacters(mailbox.failure));
    }
  }
  if (!verification.Failed()) {
    const long long passedOver = verification.PassedOver();
    std::string last =
        "Verified: all " + Counted(verification.Messages() - passedOver, "message", "messages") +
        " of " +
        Counted(static_cast<long long>(verification.mailboxes.size()), "mailbox", "mailboxes") +
        " are in the destination";
    if (passedOver > 0) {
      last += "; " +
              Counted(passedOver, "message that could not be read was",
                      "messages that could not be read were") +
              " passed over by the run";
    }
    lines.push_back(last + ".");
    return lines;
  }
  std::vector<std::string> reasons;
  if (verification.destinationMissing) reasons.push_back("the destination does not exist");
  if (verification.mailGoesNowhere) reasons.push_back("the chosen account is not converted");
  if (!verification.missingLocations.empty()) reasons.push_back("the mail folder does not exist");
  if (const long long missing = verification.Missing()) {
    reasons.push_back(Counted(missing, "message is", "messages are") + " missing");
  }
  if (const long long differing = verification.Differing()) {
    reasons.push_back(Grouped(differing) + (differing == 1 ? " differs" : " differ"));
  }
  if (const int mailboxes = verification.MissingMailboxes()) {
    reasons.push_back(Counted(mailboxes, "mailbox is", "mailboxes are") + " missing");
  }
  if (const long long unreadable = verification.UnreadableMessages()) {
    reasons.push_back(Counted(unreadable, "message cannot", "messages cannot") +
                      " be read in the source");
  }
  if (const int unreadable = verification.Unreadable()) {
    reasons.push_back(Counted(unreadable, "mailbox", "mailboxes") + " could not be read");
  }
  std::string last = "Verification failed: ";
  for (size_t i = 0; i < reasons.size(); ++i) last += (i == 0 ? "" : ", ") + reasons[i];
  lines.push_back(last + ".");
  return lines;
}

}  // namespace app
