#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "TR35PayloadWriter.h"
#include "TR36PayloadReader.h"
#include "mail/MailboxConversion.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"
#include "qdb/QDB.h"
#include "support/ScopedTempFolderSetting.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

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
  message.LeadingLines.Add("X-Mailer: Torvane 3.5");
  message.TrailingLines.Add("Body of " + subject);
  message.TrailingLines.Add("");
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
    tempSetting_.emplace(temp_ / "tmp");
    WriteFile(temp_ / "report.txt", "report bytes");
  }
  void ExpectNoWorkingFiles() { EXPECT_EQ(testing_support::ListTree(temp_ / "tmp"), ""); }

  TempFolder temp_;
  std::optional<testing_support::ScopedTempFolderSetting> tempSetting_;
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

  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_);

  EXPECT_EQ(ReadFile(temp_ / "In.trm"), before);  // the source is never written
  EXPECT_EQ(summary_.Lines(), (std::vector<std::string>{temp_ / "In.kmx", "1", "3"}));
  EXPECT_EQ(ui_.Lines("mailbox"),
            (std::vector<std::string>{"mailbox " + temp_ / "In.trm" + " (3)"}));
  EXPECT_EQ(ui_.Lines("at "),
            (std::vector<std::string>{"at 0: 1 of 3 messages", "at 1: 2 of 3 messages",
                                      "at 2: 3 of 3 messages"}));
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
  mail::ConvertMailbox(temp_ / "Empty.trm", temp_ / "Empty.kmx", summary_, ui_);
  EXPECT_EQ(summary_.Lines(), (std::vector<std::string>{temp_ / "Empty.kmx", "0", "0"}));
  EXPECT_TRUE(Items(temp_ / "Empty.kmx").empty());
  EXPECT_EQ(ui_.Lines("mailbox"),
            (std::vector<std::string>{"mailbox " + temp_ / "Empty.trm" + " (0)"}));
  ExpectNoWorkingFiles();
}

TEST_F(MailboxConversionTest, AFailureKeepsTheMessagesBeforeItAndReportsTheMailbox) {
  // The third item has too few lines for a 3.5 message.
  sample::WriteMailbox(temp_ / "Bad.trm",
                       {Message("a", true), Message("b", true), Message("c", true)}, false, "");
  {
    qdb::TQDB database;
    database.SetFileName(temp_ / "Bad.trm");
    platform::MemoryStream item;
    const std::string shortItem("\x06\0\0\0a\r\nb\r\n", 10);
    item.WriteBuffer(shortItem.data(), static_cast<int64_t>(shortItem.size()));
    database.AddItem(item, "3");
    database.SetFileName("");
  }
  sample::WriteMailbox(temp_ / "Next.trm", {Message("next", true)}, false, "");

  mail::ConvertMailbox(temp_ / "Bad.trm", temp_ / "Bad.kmx", summary_, ui_);
  mail::ConvertMailbox(temp_ / "Next.trm", temp_ / "Next.kmx", summary_, ui_);

  EXPECT_EQ(ui_.Lines("message"),
            (std::vector<std::string>{"message: 'List index out of bounds (2)' has occured in "
                                      "ConvertMailbox ()\r\nSrc: " +
                                      temp_ / "Bad.trm" + "\r\nDst: " + temp_ / "Bad.kmx"}));
  const auto kept = Items(temp_ / "Bad.kmx");
  ASSERT_EQ(kept.size(), 3u);  // the three good messages, in a sound file
  EXPECT_EQ(payloads::ReadTR36Payload(kept[2].second).message.Text4, "c");
  EXPECT_EQ(summary_.Lines(), (std::vector<std::string>{temp_ / "Next.kmx", "0", "1"}));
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
    mail::ConvertMailbox(temp_ / "Private.trm", temp_ / "Private.kmx", summary, ui);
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

TEST_F(MailboxConversionTest, ASecondConversionAppendsUnderTheNextKeys) {
  sample::WriteMailbox(temp_ / "In.trm", {Message("a", true), Message("b", false)}, false, "");
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_);
  mail::ConvertMailbox(temp_ / "In.trm", temp_ / "In.kmx", summary_, ui_);
  const auto items = Items(temp_ / "In.kmx");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3].first, "3");
  EXPECT_EQ(payloads::ReadTR36Payload(items[3].second).message.Text4, "b");
}

TEST_F(MailboxConversionTest, ErrorTextDoublesQuotes) {
  EXPECT_EQ(mail::MailboxErrorText("The key 'x' does not exist", "s", "d"),
            "'The key ''x'' does not exist' has occured in ConvertMailbox ()\r\nSrc: s\r\nDst: d");
}

}  // namespace
