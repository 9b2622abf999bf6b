#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "TR35PayloadWriter.h"
#include "TR36PayloadReader.h"
#include "mail/ConversionRecord.h"
#include "mail/MailboxConversion.h"
#include "mail/RunStopped.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"
#include "platform/writeback/AbandonedFiles.h"
#include "qdb/QDB.h"
#include "support/MailboxContents.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Builds a 3.5 message whose fields the tests can recognise after conversion. The attachments are
// paths, and the files need not exist. The date has a fraction of one quarter, which a binary
// floating-point number holds exactly, so it can be compared for equality. The body ends with an
// empty line to show that a blank last line survives.
mail::cTR3Message Message(const std::string& subject, bool read,
                          std::vector<std::string> attachments = {}) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text1 = "Alice <alice@example.com>";
  message.Text4 = subject;
  message.Text10 = "ten";
  message.Date = 45000.25;
  message.Flag2 = read;
  message.HasAttachments = !attachments.empty();
  for (auto& file : attachments) message.AttachmentFiles.Add(file);
  message.LeadingLines.Append("X-Mailer: Torvane 3.5");
  message.TrailingLines.Append("Body of " + subject);
  message.TrailingLines.Append("");
  return message;
}

// The items of a database file, in position order, as key and bytes.
std::vector<std::pair<std::string, std::string>> Items(const std::string& path) {
  qdb::TQDB database;
  database.SetReadOnly(true);
  database.SetFileName(path);
  std::vector<std::pair<std::string, std::string>> items;
  platform::MemoryStream item;
  for (int32_t i = 0; i < database.Count(); ++i) {
    database.SetItemIndex(i);
    // One stream serves all items, so it is emptied before each read; otherwise bytes of a longer
    // item before could end up in this one.
    item.Clear();
    database.GetItem(item);
    items.emplace_back(database.KeyAt(i), std::string(item.View()));
  }
  database.SetFileName("");
  return items;
}

class MailboxConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Working files go to a folder of the test's own, so leftovers can be seen.
    testing_support::MakeFolders(temp_ / "tmp");
    env_.SetTempDirectory(temp_ / "tmp");
    WriteFile(temp_ / "report.txt", "report bytes");
  }
  // Options whose files go through env_.
  mail::MailboxOptions Options() {
    mail::MailboxOptions options;
    options.env = &env_;
    return options;
  }
  void ExpectNoWorkingFiles() { EXPECT_EQ(testing_support::ListTree(temp_ / "tmp"), ""); }

  TempFolder temp_;
  platform::Env env_;
  testing_support::ScriptedUi ui_;
  platform::StringList summary_;
};

TEST_F(MailboxConversionTest, ConvertsEveryMessageUnderCountKeys) {
  std::vector<mail::cTR3Message> messages;
  messages.push_back(Message("first", true, {temp_ / "report.txt", temp_ / "gone.doc"}));
  messages.push_back(Message("second", false));
  messages.push_back(Message("third", true));
  sample::WriteMailbox(temp_ / "In.trm", messages, true, "");
  const std::string before = ReadFile(temp_ / "In.trm");

  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());

  EXPECT_EQ(ReadFile(temp_ / "In.trm"), before);  // the source is never written
  EXPECT_EQ(summary_.Lines(), (std::vector<std::string>{temp_ / "In.kmx", "1", "3"}));
  EXPECT_EQ(ui_.Lines("mailbox"),
            (std::vector<std::string>{"mailbox " + temp_ / "In.trm" + " (3)"}));
  EXPECT_EQ(ui_.Lines("at "),
            (std::vector<std::string>{"at 1: 1 of 3 messages", "at 2: 2 of 3 messages",
                                      "at 3: 3 of 3 messages"}));
  EXPECT_EQ(ui_.missingAttachments, (std::vector<std::string>{temp_ / "gone.doc"}));
  EXPECT_TRUE(ui_.Lines("message").empty());

  const auto items = Items(temp_ / "In.kmx");
  ASSERT_EQ(items.size(), 3u);
  const char* subjects[] = {"first", "second", "third"};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(subjects[i]);
    EXPECT_EQ(items[i].first, std::to_string(i));
    const payloads::TR36Payload read = payloads::ReadTR36Payload(items[i].second);
    EXPECT_EQ(read.message.Text1, "Alice <alice@example.com>");
    EXPECT_EQ(read.message.Text4, subjects[i]);
    EXPECT_EQ(read.message.Text10, "ten");
    EXPECT_EQ(read.message.Date, 45000.25);
    EXPECT_EQ(read.message.LeadingLines.Lines(),
              (std::vector<std::string>{"X-Mailer: Torvane 3.5"}));
    EXPECT_EQ(read.message.TrailingLines.Lines(),
              (std::vector<std::string>{std::string("Body of ") + subjects[i], ""}));
  }
  const payloads::TR36Payload first = payloads::ReadTR36Payload(items[0].second);
  ASSERT_EQ(first.message.Attachments.size(), 1u);
  EXPECT_EQ(first.message.Attachments[0].Name, "report.txt");
  EXPECT_EQ(first.message.Attachments[0].Data->View(), "report bytes");
  ExpectNoWorkingFiles();
}

TEST_F(MailboxConversionTest, AnEmptyMailboxBecomesAnEmptyDatabase) {
  sample::WriteMailbox(temp_ / "Empty.trm", {}, false, "");
  mail::ConvertMailbox(temp_ / "Empty.trm", temp_ / "Empty.kmx", summary_, ui_, Options());
  EXPECT_EQ(summary_.Lines(), (std::vector<std::string>{temp_ / "Empty.kmx", "0", "0"}));
  EXPECT_TRUE(Items(temp_ / "Empty.kmx").empty());
  EXPECT_EQ(ui_.Lines("mailbox"),
            (std::vector<std::string>{"mailbox " + temp_ / "Empty.trm" + " (0)"}));
  ExpectNoWorkingFiles();
}

TEST_F(MailboxConversionTest, AProtectedMailboxAsksAgainAfterAWrongPassword) {
  sample::WriteMailbox(temp_ / "Private.trm", {Message("secret", true)}, false, "pass word");
  const std::string invalid = "'The password you have provided is invalid'";
  const std::string none = "'No password was given for " + temp_ / "Private.trm" + "'";
  struct Case {
    std::vector<std::optional<std::string>> answers;
    int requests;
    std::string failure;  // the start of the message shown; empty: converted
  };
  const std::optional<std::string> cancel;
  const Case cases[] = {
      {{"pass word"}, 1, ""},
      {{"wrong", "Pass Word", "pass word"}, 3, ""},
      {{"wrong", "wrong", "wrong", "pass word"}, 3, invalid},  // no fourth question
      {{cancel}, 1, none},
      {{"wrong", cancel}, 2, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requests);
    platform::DeleteFile(temp_ / "Private.kmx");
    testing_support::ScriptedUi ui;
    ui.passwordAnswers = c.answers;
    platform::StringList summary;
    mail::ConvertMailbox(temp_ / "Private.trm", temp_ / "Private.kmx", summary, ui, Options());
    EXPECT_EQ(ui.passwordRequests, c.requests);
    if (c.failure.empty()) {
      EXPECT_TRUE(ui.Lines("message").empty());
      const auto items = Items(temp_ / "Private.kmx");  // the 3.6 file is written unprotected
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(payloads::ReadTR36Payload(items[0].second).message.Text4, "secret");
    } else {
      ASSERT_EQ(ui.Lines("message").size(), 1u);
      EXPECT_EQ(ui.Lines("message")[0].rfind("message: " + c.failure + " has occured", 0), 0u)
          << ui.Lines("message")[0];
      EXPECT_TRUE(summary.Lines().empty());
    }
    ExpectNoWorkingFiles();
  }
}

// Key and subject of the items of a mailbox from position `first` on: what
// a conversion wrote, without the time of day that each payload carries.
std::vector<std::string> Subjects(const std::string& path, size_t first = 0) {
  std::vector<std::string> subjects;
  const auto items = Items(path);
  // Items before `first` are passed over without being decoded. A mailbox with "a" and "b" gives
  // "0 a" and "1 b".
  for (size_t i = first; i < items.size(); ++i) {
    subjects.push_back(items[i].first + " " +
                       payloads::ReadTR36Payload(items[i].second).message.Text4);
  }
  return subjects;
}

std::vector<mail::cTR3Message> Messages(const std::vector<std::string>& subjects) {
  std::vector<mail::cTR3Message> messages;
  // The subject doubles as the flag: a message named "unread" is unread and others are read. {"a",
  // "unread"} therefore counts as 1 unread of 2.
  for (const auto& subject : subjects) messages.push_back(Message(subject, subject != "unread"));
  return messages;
}

// Replaces the item `key` of a database file with `bytes`.
void ReplaceItem(const std::string& path, const std::string& key, std::string_view bytes) {
  qdb::TQDB database;
  database.SetFileName(path);
  // The key must exist. The tests count on the new item being met at the old one's place: with key
  // "2" of five replaced, a run still converts two messages before it gets there.
  database.SetItemIndex(database.IndexOfKey(key));
  database.Delete();
  platform::MemoryStream item;
  item.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  database.AddItem(item, key);
  database.SetFileName("");
}

std::string Payload(const mail::cTR3Message& message) {
  return payloads::WriteTR35Payload(message);
}

TEST_F(MailboxConversionTest, RunningAgainSkipsAMailboxConvertedInFull) {
  sample::WriteMailbox(temp_ / "In.trm", Messages({"a", "unread"}), false, "");
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());
  const std::string once = ReadFile(temp_ / "In.kmx");
  {
    qdb::TQDB database;  // the record is no message
    database.SetReadOnly(true);
    database.SetFileName(temp_ / "In.kmx");
    EXPECT_EQ(database.Count(), 2);
    EXPECT_EQ(database.InternalCount(), 1);
  }
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());

  EXPECT_EQ(ReadFile(temp_ / "In.kmx"), once) << "a skipped mailbox is not written";
  EXPECT_EQ(ui_.Lines("already converted"),
            std::vector<std::string>{"already converted " + temp_ / "In.kmx"});
  EXPECT_EQ(ui_.Lines("at ").size(), 2u) << "no message was converted twice";
  // "Mailboxes.txt" lists it as the first run did.
  const std::vector<std::string> lines{temp_ / "In.kmx", "1", "2"};
  std::vector<std::string> twice = lines;
  twice.insert(twice.end(), lines.begin(), lines.end());
  EXPECT_EQ(summary_.Lines(), twice);
  ExpectNoWorkingFiles();
}

// A restart converts the source again from its first message in place of
// what earlier runs converted from it; the messages the mailbox held before
// and those of another source stay, under their keys, and the new keys meet
// none of them. Stopped and run again, restarted or not, it ends as one
// uninterrupted restart.
TEST_F(MailboxConversionTest, RestartReplacesWhatEarlierRunsConvertedFromTheSource) {
  enum class Then { Nothing, Restart, PlainRun };
  struct Case {
    const char* name;
    int stopAfter;  // messages the restart converts before a stop; -1: none
    Then then;
  };
  const Case cases[] = {
      {"restart", -1, Then::Nothing},
      {"restart stopped at its first message, restarted", 1, Then::Restart},
      {"restart stopped, run again", 1, Then::PlainRun},
      {"restart run twice", -1, Then::Restart},
  };
  const std::string out = temp_ / "Out.kmx";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sample::WriteMailbox(temp_ / "In.trm", Messages({"a", "b"}), false, "");
    sample::WriteMailbox(temp_ / "Other.trm", Messages({"x", "y", "z"}), false, "");
    sample::WriteMailbox(out, Messages({"old", "older"}), false, "");
    const auto kept = Items(out);
    testing_support::ScriptedUi first;
    mail::ConvertMailbox(temp_ / "In.trm", out, summary_, first, Options());
    mail::ConvertMailbox(temp_ / "Other.trm", out, summary_, first, Options());
    const auto converted = Items(out);
    ASSERT_EQ(converted.size(), 7u);
    // The source changes: a plain run fails it and says how to convert it again.
    ReplaceItem(temp_ / "In.trm", "0", Payload(Message("changed", true)));
    testing_support::ScriptedUi plain;
    mail::ConvertMailbox(temp_ / "In.trm", out, summary_, plain, Options());
    ASSERT_EQ(plain.Lines("message").size(), 1u);
    EXPECT_NE(plain.Lines("message")[0].find("--restart"), std::string::npos);

    mail::MailboxOptions restart = Options();
    restart.restart = true;
    testing_support::ScriptedUi restarted;
    restarted.stopAfterMessages = c.stopAfter;
    if (c.stopAfter >= 0) {
      EXPECT_THROW(mail::ConvertMailbox(temp_ / "In.trm", out, summary_, restarted, restart),
                   mail::RunStopped);
    } else {
      mail::ConvertMailbox(temp_ / "In.trm", out, summary_, restarted, restart);
    }
    EXPECT_TRUE(restarted.Lines("message").empty());
    if (c.then != Then::Nothing) {
      testing_support::ScriptedUi again;
      mail::ConvertMailbox(temp_ / "In.trm", out, summary_, again,
                           c.then == Then::Restart ? restart : Options());
      EXPECT_TRUE(again.Lines("message").empty());
    }
    const auto items = Items(out);
    // Kept: the mailbox's own messages and the other source's, byte for byte.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), items.begin()));
    EXPECT_TRUE(std::equal(converted.begin() + 4, converted.end(), items.begin() + 2));
    EXPECT_EQ(Subjects(out, kept.size()),
              (std::vector<std::string>{"4 x", "5 y", "6 z", "7 changed", "8 b"}));
    // A run after it finds everything converted.
    testing_support::ScriptedUi after;
    mail::ConvertMailbox(temp_ / "In.trm", out, summary_, after, Options());
    mail::ConvertMailbox(temp_ / "Other.trm", out, summary_, after, Options());
    EXPECT_EQ(after.Lines("already converted").size(), 2u);
    EXPECT_EQ(Items(out), items);
  }
  ExpectNoWorkingFiles();
}

// The keys a conversion added, as its record keeps them: ranges that a
// continued run extends, written and read back as they are. Ranges that are
// not sound make the record one that cannot be read.
TEST(ConversionRecord, KeepsTheKeysOfTheMessagesItAdded) {
  mail::ConversionRecord record;
  record.sourcePath = "/s";
  record.entries = std::string(40, 'a');
  record.converted = 7;
  record.complete = true;
  mail::AddKeyRange(record, 2, 4);
  mail::AddKeyRange(record, 5, 6);  // continued
  mail::AddKeyRange(record, 5, 6);  // the same written twice
  mail::AddKeyRange(record, 9, 9);
  mail::AddKeyRange(record, 12, 11);  // nothing added
  using Range = mail::ConversionRecord::KeyRange;
  EXPECT_EQ(record.keys, (std::vector<Range>{{2, 6}, {9, 9}}));
  const std::string text = mail::EncodeConversionRecord(record);
  EXPECT_NE(text.find("keys=2-6,9-9\n"), std::string::npos);
  mail::ConversionRecord read;
  ASSERT_TRUE(mail::DecodeConversionRecord(text, read));
  EXPECT_EQ(read.keys, record.keys);

  const std::string base =
      "source=/s\nentries=" + std::string(40, 'a') + "\nconverted=1\nunread=0\ncomplete=1\n";
  for (const char* keys : {"", "3", "3-", "-3", "4-3", "1-2,", "1-2,2-3", "01-2", "1-2-3",
                           "1-99999999999999999999", "a-b"}) {
    SCOPED_TRACE(keys);
    EXPECT_FALSE(mail::DecodeConversionRecord(base + "keys=" + keys + "\n", read));
  }
}

// A missing file is told once for each message that names it, as a check
// counts it, however often the message names it.
TEST_F(MailboxConversionTest, AFileNamedTwiceByOneMessageIsMissingForOneMessage) {
  sample::WriteMailbox(temp_ / "In.trm",
                       {Message("twice", true, {temp_ / "gone.doc", temp_ / "gone.doc"}),
                        Message("once", true, {temp_ / "gone.doc"})},
                       false, "");
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());
  EXPECT_TRUE(ui_.Lines("message").empty());
  EXPECT_EQ(ui_.missingAttachments,
            (std::vector<std::string>{temp_ / "gone.doc", temp_ / "gone.doc"}));
}

// However a conversion was cut short, the next run continues after the last
// message converted and the mailbox ends as one uninterrupted run leaves it;
// messages that were in the destination before stay as they were.
TEST_F(MailboxConversionTest, AMailboxCutShortIsContinuedAfterItsLastMessage) {
  enum class Cut { Stop, PasswordOnlyNow };
  // Read on the converting thread (too few messages for a reader thread),
  // and read ahead by two messages at a time, past where the run is cut.
  mail::MailboxOptions readAhead = Options();
  readAhead.readAhead = {2, 1 << 20, 2, 0};
  for (const Cut cut : {Cut::Stop, Cut::PasswordOnlyNow}) {
    for (const bool existing : {false, true}) {
      for (const mail::MailboxOptions& options : {Options(), readAhead}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(cut)) +
                     (existing ? " into an existing mailbox" : "") +
                     (options.readAhead.messages == 2 ? " read ahead" : ""));
        const std::string password = cut == Cut::PasswordOnlyNow ? "secret" : "";
        const std::vector<std::string> subjects{"a", "unread", "c", "d", "unread"};
        sample::WriteMailbox(temp_ / "In.trm", Messages(subjects), true, password);
        platform::DeleteFile(temp_ / "Out.kmx");
        platform::DeleteFile(temp_ / "Once.kmx");
        if (existing) {
          sample::WriteMailbox(temp_ / "Out.kmx", Messages({"old", "older"}), false, "");
          sample::WriteMailbox(temp_ / "Once.kmx", Messages({"old", "older"}), false, "");
        }
        const auto oldItems = Items(temp_ / "Once.kmx");
        testing_support::ScriptedUi ui;
        ui.givePassword = true;
        ui.password = password;
        platform::StringList summary;
        mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Once.kmx", summary, ui, Options());

        testing_support::ScriptedUi first;
        platform::StringList firstSummary;
        if (cut == Cut::Stop) {
          first.stopAfterMessages = 2;
          EXPECT_THROW(mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Out.kmx", firstSummary,
                                            first, options),
                       mail::RunStopped);
        } else {
          // No password: nothing is converted, and no mailbox is made.
          mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Out.kmx", firstSummary, first, Options());
          EXPECT_EQ(platform::FileExists(temp_ / "Out.kmx"), existing);
        }
        if (cut == Cut::Stop) {
          // A stopped mailbox is listed with what it holds so far.
          ASSERT_EQ(firstSummary.Lines().size(), 3u);
          EXPECT_EQ(firstSummary.Lines()[0], temp_ / "Out.kmx");
          EXPECT_EQ(firstSummary.Lines()[2], "2");
        } else {
          EXPECT_TRUE(firstSummary.Lines().empty());
        }

        testing_support::ScriptedUi second;
        second.givePassword = true;
        second.password = password;
        platform::StringList secondSummary;
        mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Out.kmx", secondSummary, second, options);
        EXPECT_TRUE(second.Lines("message").empty());
        const size_t before = cut == Cut::PasswordOnlyNow ? 0 : 2;
        // The bar starts where the earlier run left it and ends full.
        EXPECT_EQ(second.Lines("mailbox"),
                  std::vector<std::string>{"mailbox " + temp_ / "In.trm" + " (5)" +
                                           (before > 0 ? " from 2" : "")});
        EXPECT_EQ(second.Lines("at ").size(), subjects.size() - before);
        EXPECT_EQ(second.Lines("at ").back(), "at 5: 5 of 5 messages");
        if (before > 0) {
          EXPECT_EQ(second.Lines("resumed"),
                    std::vector<std::string>{"resumed " + temp_ / "Out.kmx" + " after 2"});
        }
        const auto out = Items(temp_ / "Out.kmx");
        ASSERT_EQ(out.size(), oldItems.size() + subjects.size());
        EXPECT_TRUE(std::equal(oldItems.begin(), oldItems.end(), out.begin()));
        EXPECT_EQ(Subjects(temp_ / "Out.kmx", oldItems.size()),
                  Subjects(temp_ / "Once.kmx", oldItems.size()));
        EXPECT_EQ(secondSummary.Lines(), (std::vector<std::string>{temp_ / "Out.kmx", "2", "5"}));
        ExpectNoWorkingFiles();
      }
    }
  }
}

// A source is the one an earlier run converted when it holds the messages
// the record names, however its path is spelled and wherever it lies now: a
// run through another name of it, a copy or a moved file skips what was
// converted and continues what was cut short. Another source with other
// messages adds its own.
TEST_F(MailboxConversionTest, ASourceIsKnownByItsMessagesWhateverItsPath) {
  enum class Make { Nothing, Folder, Link, Copy, Move };
  struct Case {
    const char* name;
    const char* path;  // the second run's source, below the case's folder
    Make make;
  };
  const Case cases[] = {
      {"the same path", "In.trm", Make::Nothing},
      {"with a \".\"", "./In.trm", Make::Nothing},
      {"through \"..\"", "sub/../In.trm", Make::Folder},
#ifdef _WIN32
      {"in other letter case", "IN.TRM", Make::Nothing},
#else
      {"through a link", "Link.trm", Make::Link},
#endif
      {"a copy elsewhere", "sub/In.trm", Make::Copy},
      {"moved", "Moved.trm", Make::Move},
  };
  int n = 0;
  for (const bool stopped : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (stopped ? ", after a stop" : ""));
      const std::string base = temp_ / ("case" + std::to_string(++n));
      testing_support::MakeFolders(base);
      const std::string in = base + NativePath("/In.trm");
      const std::string out = base + NativePath("/Out.kmx");
      sample::WriteMailbox(in, Messages({"a", "b"}), false, "");
      testing_support::ScriptedUi first;
      first.stopAfterMessages = stopped ? 1 : -1;
      if (stopped) {
        EXPECT_THROW(mail::ConvertMailbox(in, out, summary_, first, Options()), mail::RunStopped);
      } else {
        mail::ConvertMailbox(in, out, summary_, first, Options());
      }
      const std::string path = base + NativePath(std::string("/") + c.path);
      switch (c.make) {
        case Make::Nothing:
          break;
        case Make::Folder:
          testing_support::MakeFolders(base + NativePath("/sub"));
          break;
        case Make::Link:
#ifndef _WIN32
          ASSERT_EQ(::symlink(in.c_str(), path.c_str()), 0);
#endif
          break;
        case Make::Copy:
          testing_support::MakeFolders(base + NativePath("/sub"));
          WriteFile(path, ReadFile(in));
          break;
        case Make::Move:
          ASSERT_TRUE(platform::RenameFile(in, path));
          break;
      }
      testing_support::ScriptedUi second;
      mail::ConvertMailbox(path, out, summary_, second, Options());
      EXPECT_TRUE(second.Lines("message").empty()) << second.Lines("message")[0];
      if (stopped) {
        EXPECT_EQ(second.Lines("resumed"), std::vector<std::string>{"resumed " + out + " after 1"});
      } else {
        EXPECT_EQ(second.Lines("already converted"),
                  std::vector<std::string>{"already converted " + out});
      }
      EXPECT_EQ(Subjects(out), (std::vector<std::string>{"0 a", "1 b"}));
    }
  }
  // Another source into a mailbox adds its messages once.
  sample::WriteMailbox(temp_ / "In.trm", Messages({"a", "b"}), false, "");
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Out.kmx", summary_, ui_, Options());
  sample::WriteMailbox(temp_ / "Other.trm", Messages({"c", "d", "e"}), false, "");
  for (int run = 0; run < 2; ++run) {
    mail::ConvertMailbox(temp_ / "Other.trm", temp_ / "Out.kmx", summary_, ui_, Options());
  }
  EXPECT_EQ(ui_.Lines("already converted").size(), 1u);
  EXPECT_EQ(Subjects(temp_ / "Out.kmx"),
            (std::vector<std::string>{"0 a", "1 b", "2 c", "3 d", "4 e"}));
}

// A mailbox that fails at the same damaged message on every run gains
// nothing after the first: later runs leave its file as it is, byte for
// byte, and fail it with the same message.
// The record remembers a message passed over: later runs neither stop there
// nor convert anything twice, and say again that it was not converted.
TEST_F(MailboxConversionTest, AnUnreadableMessageIsPassedOverByEveryLaterRun) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "into a mailbox that held messages" : "into a new mailbox");
    sample::WriteMailbox(temp_ / "In.trm", Messages({"a", "b", "c"}), false, "");
    ReplaceItem(temp_ / "In.trm", "1", "too\r\nshort\r\n");
    platform::DeleteFile(temp_ / "Out.kmx");
    if (existing) sample::WriteMailbox(temp_ / "Out.kmx", Messages({"old"}), false, "");
    std::string first;
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      testing_support::ScriptedUi ui;
      platform::StringList summary;
      mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Out.kmx", summary, ui, Options());
      EXPECT_TRUE(ui.Lines("message").empty());
      ASSERT_EQ(ui.Lines("problem").size(), 1u);
      EXPECT_EQ(summary.Lines(), (std::vector<std::string>{temp_ / "Out.kmx", "0", "2"}));
      if (run == 0) {
        first = ReadFile(temp_ / "Out.kmx");
        EXPECT_EQ(Items(temp_ / "Out.kmx").size(), existing ? 3u : 2u);
        EXPECT_NE(ui.Lines("problem")[0].find("in message 2 (key \"1\")"), std::string::npos);
      } else {
        EXPECT_EQ(ReadFile(temp_ / "Out.kmx"), first);
        EXPECT_TRUE(ui.Lines("at ").empty()) << "nothing is converted again";
        EXPECT_EQ(ui.Lines("problem")[0],
                  "problem: " + temp_ / "In.trm" +
                      ": 1 message could not be read by an earlier run and was not converted "
                      "(message 2)");
      }
    }
  }
  ExpectNoWorkingFiles();
}

TEST_F(MailboxConversionTest, ASourceThatNoLongerHoldsWhatWasConvertedIsReported) {
  sample::WriteMailbox(temp_ / "In.trm", Messages({"a", "b"}), false, "");
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());
  ReplaceItem(temp_ / "In.trm", "0", Payload(Message("changed", true)));
  const std::string converted = ReadFile(temp_ / "In.kmx");

  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());
  ASSERT_EQ(ui_.Lines("message").size(), 1u);
  EXPECT_NE(
      ui_.Lines("message")[0].find("The source " + temp_ / "In.trm" +
                                   " no longer holds the messages that an earlier run converted"),
      std::string::npos);
  EXPECT_EQ(ReadFile(temp_ / "In.kmx"), converted);

  mail::MailboxOptions restart = Options();
  restart.restart = true;
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, restart);
  EXPECT_EQ(Subjects(temp_ / "In.kmx"), (std::vector<std::string>{"0 changed", "1 b"}));
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());
  EXPECT_EQ(ui_.Lines("already converted").size(), 1u);
}

TEST_F(MailboxConversionTest, ARecordThatCannotBeReadIsReported) {
  sample::WriteMailbox(temp_ / "In.trm", Messages({"a"}), false, "");
  sample::WriteMailbox(temp_ / "In.kmx", {}, false, "");
  {
    qdb::TQDB database;
    database.SetFileName(temp_ / "In.kmx");
    database.WriteInternalItem("vi36dova.conversion.1", "converted=1\n");
    database.SetFileName("");
  }
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_, Options());
  ASSERT_EQ(ui_.Lines("message").size(), 1u);
  EXPECT_NE(ui_.Lines("message")[0].find("The record of an earlier conversion in " +
                                         temp_ / "In.kmx" + " is damaged"),
            std::string::npos);
  EXPECT_NE(ui_.Lines("message")[0].find("--restart"), std::string::npos);
  EXPECT_TRUE(Items(temp_ / "In.kmx").empty());
  // As the message says, a restart converts it, and the next run skips it.
  mail::MailboxOptions restart = Options();
  restart.restart = true;
  testing_support::ScriptedUi restarted;
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, restarted, restart);
  EXPECT_TRUE(restarted.Lines("message").empty());
  EXPECT_EQ(Subjects(temp_ / "In.kmx"), std::vector<std::string>{"0 a"});
  testing_support::ScriptedUi after;
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, after, Options());
  EXPECT_EQ(after.Lines("already converted").size(), 1u);
}

// Whether a database file is password-protected, from its first bytes.
bool FileIsProtected(const std::string& path) {
  // The length 8 is needed because of the zero bytes in the text. A file with fewer than eight
  // bytes compares unequal and counts as unprotected.
  return ReadFile(path).substr(0, 8) == std::string("QDB\0QPW\0", 8);
}

TEST_F(MailboxConversionTest, AProtectedSourceIsReportedUnprotectedUnlessItsProtectionIsKept) {
  struct Case {
    bool keep;
    bool existingDest;  // an unprotected mailbox there before keeps its own protection
    bool written;       // written protected
  };
  for (const Case c :
       {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
    SCOPED_TRACE(std::to_string(c.keep) + std::to_string(c.existingDest));
    sample::WriteMailbox(temp_ / "Private.trm", Messages({"a", "unread", "c"}), false, "pass word");
    platform::DeleteFile(temp_ / "Private.kmx");
    if (c.existingDest) sample::WriteMailbox(temp_ / "Private.kmx", {}, false, "");
    mail::MailboxOptions options = Options();
    options.keepProtection = c.keep;
    // Stopped after the first message, then continued, then skipped.
    testing_support::ScriptedUi ui;
    ui.givePassword = true;
    ui.password = "pass word";
    ui.stopAfterMessages = 1;
    EXPECT_THROW(
        mail::ConvertMailbox(temp_ / "Private.trm", temp_ / "Private.kmx", summary_, ui, options),
        mail::RunStopped);
    EXPECT_EQ(FileIsProtected(temp_ / "Private.kmx"), c.written);
    ui.stopAfterMessages = -1;
    mail::ConvertMailbox(temp_ / "Private.trm", temp_ / "Private.kmx", summary_, ui, options);
    mail::ConvertMailbox(temp_ / "Private.trm", temp_ / "Private.kmx", summary_, ui, options);
    // A protected destination is opened with the source's password, so only
    // the run that finds the source changed since can skip it without one.
    EXPECT_EQ(ui.passwordRequests, c.written ? 3 : 2);
    EXPECT_EQ(ui.Lines("resumed").size(), 1u);
    EXPECT_EQ(ui.Lines("already converted").size(), 1u);
    EXPECT_TRUE(ui.Lines("message").empty());
    EXPECT_EQ(ui.Lines("unprotected").size(), c.written ? 0u : 3u);
    EXPECT_EQ(FileIsProtected(temp_ / "Private.kmx"), c.written);

    qdb::TQDB database;
    database.SetReadOnly(true);
    database.OnDemandPassword = [](qdb::TQDB&, qdb::TPassword& password) {
      password = "pass word";
    };
    database.SetFileName(temp_ / "Private.kmx");
    EXPECT_EQ(database.IsProtected(), c.written);
    EXPECT_EQ(database.Count(), 3);
    database.SetFileName("");
  }
  ExpectNoWorkingFiles();
}

// Rewrites the conversion record of a mailbox without its stored index, as
// versions that did not store it wrote it.
void DropStoredIndex(const std::string& path) {
  qdb::TQDB database;
  database.SetFileName(path);
  // Takes the first internal item for the conversion record, so the mailbox should hold the record
  // of a single source.
  const std::string key = database.InternalKeyAt(0);
  std::string bytes;
  // A failed assertion leaves only this helper and not the calling test, and it works here because
  // the function returns nothing.
  ASSERT_TRUE(database.ReadInternalItem(key, bytes));
  const size_t at = bytes.find("stored=");
  ASSERT_NE(at, std::string::npos) << bytes;
  // Removes the field together with its line end, leaving the other lines as they are. With
  // "stored=" at 10 and the line end at 57, 57 + 1 - 10 = 48 characters go.
  bytes.erase(at, bytes.find('\n', at) + 1 - at);
  database.WriteInternalItem(key, bytes);
  database.SetFileName("");
}

// Adds a copy of the first message of a protected mailbox.
void AddMessage(const std::string& path, const std::string& password) {
  qdb::TQDB database;
  database.OnDemandPassword = [&password](qdb::TQDB&, qdb::TPassword& given) { given = password; };
  database.SetFileName(path);
  platform::MemoryStream item;
  database.SetItemIndex(0);
  database.GetItem(item);
  // The count before adding is the next free key: a mailbox with items "0" and "1" gets "2". There
  // must be at least one message to copy.
  database.AddItem(item, std::to_string(database.Count()));
  database.SetFileName("");
}

// A protected source converted in full is skipped on the next run without
// its password when the destination's record proves it from the source's
// index as stored; otherwise the run asks for the password as before.
TEST_F(MailboxConversionTest, AProtectedSourceConvertedInFullIsSkippedWithoutItsPassword) {
  enum class After { Nothing, RecordOfAnEarlierVersion, MessageAdded, Restart };
  struct Case {
    const char* name;
    After after;
    bool skipped;
  };
  const Case cases[] = {
      {"unchanged", After::Nothing, true},
      {"record without the stored index", After::RecordOfAnEarlierVersion, false},
      {"a message added to the source", After::MessageAdded, false},
      {"restarted", After::Restart, false},
  };
  const std::string source = temp_ / "Private.trm";
  const std::string dest = temp_ / "Private.kmx";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sample::WriteMailbox(source, Messages({"a", "unread"}), false, "pass word");
    platform::DeleteFile(dest);
    testing_support::ScriptedUi first;
    first.givePassword = true;
    first.password = "pass word";
    platform::StringList firstSummary;
    mail::ConvertMailbox(source, dest, firstSummary, first, Options());
    ASSERT_TRUE(first.Lines("message").empty());
    if (c.after == After::RecordOfAnEarlierVersion) DropStoredIndex(dest);
    if (c.after == After::MessageAdded) AddMessage(source, "pass word");
    const std::string before = ReadFile(dest);
    // What a killed run left beside the mailbox goes when it is skipped, as
    // when it is opened (a run that fails before that leaves it).
    const std::string abandoned = temp_ / "QDD0123ABCD.tmp";
    WriteFile(abandoned, "left");

    // First without an answer to the password question, then with one.
    mail::MailboxOptions options = Options();
    options.restart = c.after == After::Restart;
    testing_support::ScriptedUi cancelled;
    cancelled.passwordAnswers = {std::nullopt};
    platform::StringList summary;
    mail::ConvertMailbox(source, dest, summary, cancelled, options);
    EXPECT_EQ(ReadFile(dest), before);
    EXPECT_EQ(platform::FileExists(abandoned), !(c.skipped && platform::kWorkingFilesHeldLocked));
    if (c.skipped) {
      EXPECT_EQ(cancelled.passwordRequests, 0);
      EXPECT_EQ(cancelled.Lines("already converted"),
                std::vector<std::string>{"already converted " + dest});
      EXPECT_EQ(cancelled.Lines("unprotected"), std::vector<std::string>{"unprotected " + dest});
      EXPECT_TRUE(cancelled.Lines("message").empty());
      EXPECT_EQ(summary.Lines(), (std::vector<std::string>{dest, "1", "2"}));
      continue;
    }
    EXPECT_EQ(cancelled.passwordRequests, 1);
    EXPECT_TRUE(cancelled.Lines("already converted").empty());
    ASSERT_EQ(cancelled.Lines("message").size(), 1u);
    EXPECT_TRUE(summary.Lines().empty());

    testing_support::ScriptedUi given;
    given.givePassword = true;
    given.password = "pass word";
    mail::ConvertMailbox(source, dest, summary, given, options);
    EXPECT_TRUE(given.Lines("message").empty());
    switch (c.after) {
      case After::MessageAdded:
        EXPECT_EQ(given.Lines("resumed"), std::vector<std::string>{"resumed " + dest + " after 2"});
        EXPECT_EQ(Subjects(dest), (std::vector<std::string>{"0 a", "1 unread", "2 a"}));
        break;
      case After::Restart:
        EXPECT_EQ(Subjects(dest), (std::vector<std::string>{"0 a", "1 unread"}));
        break;
      default:
        EXPECT_EQ(given.Lines("already converted").size(), 1u);
        EXPECT_EQ(ReadFile(dest), before);
    }
    // The record now written holds the stored index: the next run skips
    // without asking.
    testing_support::ScriptedUi third;
    third.passwordAnswers = {std::nullopt};
    mail::ConvertMailbox(source, dest, summary, third, Options());
    EXPECT_EQ(third.passwordRequests, c.after == After::RecordOfAnEarlierVersion ? 1 : 0);
    EXPECT_EQ(third.Lines("already converted").size(),
              c.after == After::RecordOfAnEarlierVersion ? 0u : 1u);
  }
  ExpectNoWorkingFiles();
}

// The stored index is the one field a record may lack: records written by
// versions that did not keep it are read as before.
TEST(ConversionRecord, ReadsRecordsWithAndWithoutTheStoredIndex) {
  const std::string digest(40, 'a');
  const std::string earlier =
      "source=/src/In.trm\nentries=" + digest + "\nconverted=3\nunread=1\ncomplete=1\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool sound;
    std::string storedIndex;
  };
  const Case cases[] = {
      {"of an earlier version", earlier, true, ""},
      {"with the stored index", earlier + "stored=" + std::string(40, 'b') + "\n", true,
       std::string(40, 'b')},
      {"stored index not hex", earlier + "stored=" + std::string(40, 'g') + "\n", false, ""},
      {"stored index short", earlier + "stored=" + std::string(39, 'b') + "\n", false, ""},
      {"stored index twice", earlier + "stored=" + digest + "\nstored=" + digest + "\n", false, ""},
      {"with unreadable messages", earlier + "unreadable=0,2\n", true, ""},
      {"unreadable beyond the converted", earlier + "unreadable=3\n", false, ""},
      {"unreadable out of order", earlier + "unreadable=2,1\n", false, ""},
      {"unreadable empty", earlier + "unreadable=\n", false, ""},
      {"unreadable with a trailing comma", earlier + "unreadable=1,\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mail::ConversionRecord record;
    ASSERT_EQ(mail::DecodeConversionRecord(c.bytes, record), c.sound);
    if (!c.sound) continue;
    EXPECT_EQ(record.storedIndex, c.storedIndex);
    EXPECT_EQ(record.converted, 3);
    EXPECT_TRUE(record.complete);
    // Written back as it was read.
    EXPECT_EQ(mail::EncodeConversionRecord(record), c.bytes);
  }
}

// Where a run starts a source of 10 messages, for each thing the records of
// the destination can say.
TEST(ResumePoint, FollowsTheRecordOfTheSourceUnlessTheRunRestarts) {
  using Kind = mail::ResumePoint::Kind;
  const auto record = [](int32_t converted, bool complete) {
    mail::ConversionRecordSearch search;
    mail::ConversionRecord found;
    found.sourcePath = "/src/Inbox.trm";
    found.converted = converted;
    found.complete = complete;
    search.match = mail::FoundConversionRecord{"k", found};
    return search;
  };
  mail::ConversionRecordSearch changed;
  changed.changed.push_back("k");
  struct Case {
    const char* name;
    mail::ConversionRecordSearch search;
    bool restart;
    Kind kind;
    int32_t start;
  };
  const Case cases[] = {
      {"no record", {}, false, Kind::FromStart, 0},
      {"converted in full", record(10, true), false, Kind::Converted, 10},
      {"stopped part-way", record(4, false), false, Kind::Continued, 4},
      // Messages added to the source since a complete conversion are converted.
      {"source grew", record(8, true), false, Kind::Continued, 8},
      {"source changed", changed, false, Kind::SourceChanged, 0},
      {"restart over a full one", record(10, true), true, Kind::FromStart, 0},
      {"restart over a changed one", changed, true, Kind::FromStart, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const mail::ResumePoint point = mail::FindResumePoint(c.search, 10, c.restart);
    EXPECT_EQ(point.kind, c.kind);
    EXPECT_EQ(point.start, c.start);
  }
}

TEST_F(MailboxConversionTest, ErrorTextDoublesQuotes) {
  // The error text is put in single quotes, so quotes inside it are doubled to keep its end
  // recognisable. The two paths follow on lines of their own without quotes. Other tests compare
  // this text word for word, its spelling included.
  EXPECT_EQ(mail::MailboxErrorText("The key 'x' does not exist", "s", "d"),
            "'The key ''x'' does not exist' has occured in ConvertMailbox ()\r\nSrc: s\r\nDst: d");
}

// A message whose bytes cannot be read is reported by its position and key,
// and the mailbox goes on with the next one: the others are written exactly
// as a run over a mailbox without it writes them, under keys that follow
// one another.
TEST_F(MailboxConversionTest, AnUnreadableMessageIsReportedAndTheMailboxGoesOn) {
  const std::vector<std::string> subjects = {"a", "b", "unread", "d", "e"};
  mail::MailboxOptions readAhead;
  readAhead.readAhead = {2, 1 << 20, 2, 0};
  struct Case {
    const char* name;
    std::vector<int> bad;  // positions whose items are damaged
    bool compressed;       // damaged in their compressed blocks, else too short to decode
  };
  const Case cases[] = {
      {"first", {0}, false},     {"middle", {2}, false},
      {"last", {4}, false},      {"two", {1, 3}, false},
      {"compressed", {1}, true}, {"compressed first and last", {0, 4}, true},
  };
  for (const Case& c : cases) {
    for (const mail::MailboxOptions& options : {mail::MailboxOptions{}, readAhead}) {
      SCOPED_TRACE(std::string(c.name) + (options.readAhead.messages == 2 ? " read ahead" : ""));
      std::vector<mail::cTR3Message> kept;
      for (size_t i = 0; i < subjects.size(); ++i) {
        if (std::find(c.bad.begin(), c.bad.end(), static_cast<int>(i)) == c.bad.end()) {
          kept.push_back(Messages(subjects)[i]);
        }
      }
      sample::WriteMailbox(temp_ / "Sound.trm", kept, c.compressed, "");
      platform::DeleteFile(temp_ / "Sound.kmx");
      testing_support::ScriptedUi soundUi;
      platform::StringList soundSummary;
      mail::ConvertMailbox(temp_ / "Sound.trm", temp_ / "Sound.kmx", soundSummary, soundUi);

      sample::WriteMailbox(temp_ / "Bad.trm", Messages(subjects), c.compressed, "");
      if (c.compressed) {
        // A block record whose length reaches past its item.
        std::vector<int64_t> offsets;
        {
          qdb::TQDB database;
          database.SetReadOnly(true);
          database.SetFileName(temp_ / "Bad.trm");
          for (const int bad : c.bad) {
            offsets.push_back(8 +
                              database.EntryAt(database.IndexOfKey(std::to_string(bad))).Offset);
          }
          database.SetFileName("");
        }
        std::string file = ReadFile(temp_ / "Bad.trm");
        for (const int64_t at : offsets) file.replace(static_cast<size_t>(at), 2, "\xff\x7f");
        WriteFile(temp_ / "Bad.trm", file);
      } else {
        for (const int bad : c.bad) {
          ReplaceItem(temp_ / "Bad.trm", std::to_string(bad), "too\r\nshort\r\n");
        }
      }
      platform::DeleteFile(temp_ / "Bad.kmx");
      testing_support::ScriptedUi ui;
      platform::StringList summary;
      mail::ConvertMailbox(temp_ / "Bad.trm", temp_ / "Bad.kmx", summary, ui, options);

      EXPECT_EQ(ui.Lines("message"), std::vector<std::string>{}) << "the mailbox does not fail";
      std::vector<std::string> problems;
      for (const int bad : c.bad) {
        const std::string what = c.compressed
                                     ? "The file " + temp_ / "Bad.trm" + " is not a valid QDB file"
                                     : "List index out of bounds (2)";
        problems.push_back("problem: " + temp_ / "Bad.trm" + ": " + what + " in message " +
                           std::to_string(bad + 1) + " (key \"" + std::to_string(bad) +
                           "\"): the message could not be read and was not converted");
      }
      EXPECT_EQ(ui.Lines("problem"), problems);
      const auto sound = Items(temp_ / "Sound.kmx");
      const auto got = Items(temp_ / "Bad.kmx");
      ASSERT_EQ(got.size(), sound.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, sound[i].first);
        EXPECT_EQ(testing_support::MaskBoundaries(got[i].second),
                  testing_support::MaskBoundaries(sound[i].second));
      }
      EXPECT_EQ(summary.Lines(),
                (std::vector<std::string>{temp_ / "Bad.kmx", soundSummary.Lines()[1],
                                          std::to_string(kept.size())}));
      EXPECT_EQ(ui.Lines("converted"),
                (std::vector<std::string>{"converted " + temp_ / "Bad.kmx" + ": " +
                                          std::to_string(kept.size())}));
      ExpectNoWorkingFiles();
    }
  }
}

// It is converted as an empty mailbox whose record remembers the message.
TEST_F(MailboxConversionTest, AMailboxWhoseOnlyMessageIsUnreadableBecomesAnEmptyOne) {
  // The only item is too short for a 3.5 message.
  {
    qdb::TQDB database;
    database.SetFileName(temp_ / "Bad.trm");
    platform::MemoryStream item;
    item.WriteBuffer("a\r\n", 3);
    database.AddItem(item, "0");
    database.SetFileName("");
  }
  mail::ConvertMailbox(temp_ / "Bad.trm", temp_ / "Bad.kmx", summary_, ui_, Options());
  EXPECT_EQ(ui_.Lines("problem").size(), 1u);
  EXPECT_TRUE(ui_.Lines("message").empty());
  EXPECT_TRUE(Items(temp_ / "Bad.kmx").empty());
  EXPECT_EQ(summary_.Lines(), (std::vector<std::string>{temp_ / "Bad.kmx", "0", "0"}));
  testing_support::ScriptedUi again;
  mail::ConvertMailbox(temp_ / "Bad.trm", temp_ / "Bad.kmx", summary_, again);
  EXPECT_EQ(again.Lines("already"),
            (std::vector<std::string>{"already converted " + temp_ / "Bad.kmx"}));
  EXPECT_EQ(again.Lines("problem").size(), 1u);
  ExpectNoWorkingFiles();
}

// A damaged mailbox is converted as far as its messages are whole: each
// rescued message is what a sound run writes for it, the damage and the
// rescue's numbers are reported, and a later run does not rescue it again.
TEST_F(MailboxConversionTest, ADamagedMailboxIsConvertedAsFarAsItsMessagesAreWhole) {
  std::vector<std::string> subjects;
  for (int i = 0; i < 30; ++i) subjects.push_back("subject " + std::to_string(i));
  struct Case {
    const char* name;
    bool compressed;
    std::string (*damage)(std::string file);
    size_t leastRescued;
    std::string password = "";
  };
  static const auto marker = [](const std::string& file) {
    return file.rfind(std::string("QIX\0", 4));
  };
  const Case cases[] = {
      {"cut at 60%", false, [](std::string f) { return f.substr(0, f.size() * 6 / 10); }, 15},
      {"compressed, cut at 60%", true, [](std::string f) { return f.substr(0, f.size() * 6 / 10); },
       15},
      {"index marker", false, [](std::string f) { return f.replace(marker(f), 3, "XXX"); }, 30},
      {"index length", true,
       [](std::string f) { return f.replace(marker(f) + 4, 4, "\x01\x00\x00\x00"); }, 30},
      {"data length", false, [](std::string f) { return f.replace(4, 4, "\xff\xff\xff\x7f"); }, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sample::WriteMailbox(temp_ / "In.trm", Messages(subjects), c.compressed, c.password);
    const auto answering = [&c](testing_support::ScriptedUi& ui) {
      ui.givePassword = true;
      ui.password = c.password;
    };
    platform::DeleteFile(temp_ / "Sound.kmx");
    platform::DeleteFile(temp_ / "Out.kmx");
    {
      testing_support::ScriptedUi ui;
      answering(ui);
      platform::StringList summary;
      mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Sound.kmx", summary, ui, Options());
    }
    std::vector<std::string> sound;
    for (const auto& item : Items(temp_ / "Sound.kmx")) {
      sound.push_back(testing_support::MaskBoundaries(item.second));
    }
    WriteFile(temp_ / "In.trm", c.damage(ReadFile(temp_ / "In.trm")));

    testing_support::ScriptedUi ui;
    answering(ui);
    platform::StringList summary;
    mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Out.kmx", summary, ui, Options());
    EXPECT_EQ(ui.passwordRequests, c.password.empty() ? 0 : 1);
    const auto rescued = Items(temp_ / "Out.kmx");
    EXPECT_GE(rescued.size(), c.leastRescued);
    std::vector<std::string> got;
    for (const auto& item : rescued) {
      const std::string masked = testing_support::MaskBoundaries(item.second);
      EXPECT_NE(std::find(sound.begin(), sound.end(), masked), sound.end()) << "invented";
      EXPECT_EQ(std::count(got.begin(), got.end(), masked), 0) << "twice";
      got.push_back(masked);
    }
    ASSERT_EQ(ui.Lines("problem").size(), 1u);
    EXPECT_NE(ui.Lines("problem")[0].find(temp_ / "In.trm" + " is damaged: " +
                                          std::to_string(rescued.size()) + " messages rescued"),
              std::string::npos)
        << ui.Lines("problem")[0];
    ASSERT_EQ(ui.Lines("message").size(), 1u);
    EXPECT_NE(ui.Lines("message")[0].find("is not a valid QDB file"), std::string::npos);
    EXPECT_EQ(summary.Lines()[2], std::to_string(rescued.size()));
    ExpectNoWorkingFiles();

    const std::string once = ReadFile(temp_ / "Out.kmx");
    testing_support::ScriptedUi again;
    answering(again);
    platform::StringList summaryAgain;
    mail::ConvertMailbox(temp_ / "In.trm", temp_ / "Out.kmx", summaryAgain, again);
    EXPECT_EQ(ReadFile(temp_ / "Out.kmx"), once) << "rescued twice";
    EXPECT_EQ(again.Lines("already"),
              (std::vector<std::string>{"already converted " + temp_ / "Out.kmx"}));
    EXPECT_EQ(summaryAgain.Lines(), summary.Lines());
    ExpectNoWorkingFiles();
  }
}

}  // namespace
