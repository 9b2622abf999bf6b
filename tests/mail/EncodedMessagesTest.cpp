#include "mail/EncodedMessages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "TR35PayloadWriter.h"
#include "TR36PayloadReader.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

// What the converting thread gets for one message: the payload with its
// boundary (the time of day) masked, the unread flag, or the failure's text.
struct Made {
  // Left empty when the message failed, so a failure never equals a message that was made.
  std::string payload;
  bool unread = false;
  std::string failure;
  bool operator==(const Made&) const = default;
};

// How the messages are made: on the calling thread, or read ahead in
// batches of these sizes.
struct Mode {
  const char* name;
  bool readAhead;
  // The first three numbers limit the messages in a batch, its bytes and the number of batches.
  mail::ReadAheadBatches batches;
};

// The first entry must stay the one without reading ahead, since the tests take kModes[0] as their
// reference. With a limit of one byte, the first message already fills its batch, long before the
// limit of 100 messages counts.
const Mode kModes[] = {
    {"on this thread", false, {}},
    {"one message a batch", true, {1, 1 << 20, 2, 0}},
    {"two messages a batch", true, {2, 1 << 20, 2, 0}},
    {"three messages a batch, three batches", true, {3, 1 << 20, 3, 0}},
    {"batches ended by their bytes", true, {100, 1, 2, 0}},
    {"more batches than messages", true, {128, 1 << 20, 8, 0}},
};

// The payload with the digits of its boundaries (the time of day) set to 1.
std::string MaskBoundaries(std::string_view payload) {
  std::string masked(payload);
  const std::string_view mark = "!TR36_xMailBoundary";
  // The search resumes where the inner loop stopped, so several boundaries in one payload are all
  // masked. Digits are replaced one for one and underscores kept: 12_345 after the mark becomes
  // 11_111, and the first other character ends the run. The length is unchanged, so a boundary
  // with a different number of digits would still show as a difference.
  for (size_t at = masked.find(mark); at != std::string::npos; at = masked.find(mark, at)) {
    for (at += mark.size(); at < masked.size(); ++at) {
      // The cast is needed because isdigit is undefined for negative values, which a plain char
      // from attachment bytes can have.
      if (std::isdigit(static_cast<unsigned char>(masked[at]))) {
        masked[at] = '1';
      } else if (masked[at] != '_') {
        break;
      }
    }
  }
  return masked;
}

// The content depends only on the arguments, so a mailbox can be written again with the same
// messages.
mail::cTR3Message Message(int i, const std::vector<std::string>& attachments) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text1 = "Alice <alice@example.com>";
  message.Text4 = "subject " + std::to_string(i);
  message.Date = 45000.25 + i;
  // False for messages 1, 4, 7 and so on, so a mailbox holds both values.
  message.Flag2 = i % 3 != 1;
  message.HasAttachments = !attachments.empty();
  for (const auto& file : attachments) message.AttachmentFiles.Add(file);
  message.LeadingLines.Append("X-Mailer: Torvane 3.5");
  message.TrailingLines.Append("Body of message " + std::to_string(i));
  return message;
}

class EncodedMessagesTest : public testing::Test {
 protected:
  void SetUp() override { WriteFile(temp_ / "report.txt", "report bytes"); }

  // Seven messages; some name attachment files, found and missing, in an order
  // that the notes must keep.
  void WriteSource() {
    std::vector<mail::cTR3Message> messages;
    for (int i = 0; i < 7; ++i) {
      std::vector<std::string> attachments;
      // One missing and one present file in the same message: the first must give a note, the
      // second must still be attached.
      if (i == 1) attachments = {temp_ / "gone1.doc", temp_ / "report.txt"};
      if (i == 4) attachments = {temp_ / "gone4a.doc", temp_ / "gone4b.doc"};
      if (i == 6) attachments = {temp_ / "gone6.doc"};
      messages.push_back(Message(i, attachments));
    }
    sample::WriteMailbox(temp_ / "In.trm", messages, false, "");
  }

  // Takes `count` messages (all when -1) from `first` on, in the given mode;
  // a failure ends the list.
  std::vector<Made> Take(const Mode& mode, testing_support::ScriptedUi& ui, int32_t first = 0) {
    qdb::TQDB source;
    source.SetReadOnly(true);
    source.SetFileName(temp_ / "In.trm");
    std::vector<Made> made;
    // Declared after the source, so it is destroyed first, while the database it reads from still
    // exists.
    mail::EncodedMessages messages(source, first, source.Count(), nullptr, mode.readAhead,
                                   mode.batches);
    // The index only counts the calls; Next moves on to the following message by itself.
    for (int32_t i = first; i < source.Count(); ++i) {
      try {
        mail::EncodedMessage& message = messages.Next(ui);
        made.push_back({MaskBoundaries(message.payload.View()), message.unread, ""});
      } catch (const std::exception& error) {
        // The failure takes the place of its message in the list, so a run that fails at message 2
        // has three entries.
        made.push_back({"", false, error.what()});
        break;
      }
    }
    return made;
  }

  TempFolder temp_;
};

TEST_F(EncodedMessagesTest, ReadingAheadMakesTheSameMessagesAndNotesInTheSameOrder) {
  WriteSource();
  testing_support::ScriptedUi expectedUi;
  const std::vector<Made> expected = Take(kModes[0], expectedUi);
  ASSERT_EQ(expected.size(), 7u);
  EXPECT_EQ(expectedUi.missingAttachments,
            (std::vector<std::string>{temp_ / "gone1.doc", temp_ / "gone4a.doc",
                                      temp_ / "gone4b.doc", temp_ / "gone6.doc"}));
  // Index 1 is the message with one missing and one present file, so exactly one attachment is
  // left in its payload.
  const payloads::TR36Payload second = payloads::ReadTR36Payload(expected[1].payload);
  ASSERT_EQ(second.message.Attachments.size(), 1u);
  EXPECT_EQ(second.message.Attachments[0].Data->View(), "report bytes");
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    for (const int32_t first : {0, 3}) {
      SCOPED_TRACE(first);
      testing_support::ScriptedUi ui;
      const std::vector<Made> made = Take(mode, ui, first);
      EXPECT_EQ(made, std::vector<Made>(expected.begin() + first, expected.end()));
      // Starting at 3 leaves out message 1 and with it gone1.doc, the first of the four notes, so
      // the expected list starts one later.
      EXPECT_EQ(ui.missingAttachments,
                std::vector<std::string>(expectedUi.missingAttachments.begin() + (first ? 1 : 0),
                                         expectedUi.missingAttachments.end()));
    }
  }
}

TEST_F(EncodedMessagesTest, AFailureComesAtItsOwnMessageWithTheMessagesBeforeIt) {
  for (int32_t bad = 0; bad < 5; ++bad) {
    SCOPED_TRACE("bad message " + std::to_string(bad));
    WriteSource();
    {
      // An item too short for a 3.5 message in place of message `bad`.
      qdb::TQDB database;
      database.SetFileName(temp_ / "In.trm");
      database.SetItemIndex(database.IndexOfKey(std::to_string(bad)));
      database.Delete();
      platform::MemoryStream item;
      item.WriteBuffer("too\r\nshort\r\n", 12);
      database.AddItem(item, std::to_string(bad));
      database.SetFileName("");
    }
    testing_support::ScriptedUi expectedUi;
    const std::vector<Made> expected = Take(kModes[0], expectedUi);
    ASSERT_EQ(expected.size(), static_cast<size_t>(bad) + 1);
    // The damaged message named by its position and key.
    EXPECT_EQ(expected.back().failure, "List index out of bounds (2) in message " +
                                           std::to_string(bad + 1) + " (key \"" +
                                           std::to_string(bad) + "\")");
    for (const Mode& mode : kModes) {
      SCOPED_TRACE(mode.name);
      testing_support::ScriptedUi ui;
      EXPECT_EQ(Take(mode, ui), expected);
      EXPECT_EQ(ui.missingAttachments, expectedUi.missingAttachments);
    }
  }
}

TEST_F(EncodedMessagesTest, FinishingEarlyLeavesTheSourceToTheCallingThread) {
  std::vector<mail::cTR3Message> messages;
  for (int i = 0; i < 40; ++i) messages.push_back(Message(i, {}));
  sample::WriteMailbox(temp_ / "In.trm", messages, false, "");
  const std::string lastItem = payloads::WriteTR35Payload(messages.back());
  // With batches of two messages, these counts stop before the first message, inside the first
  // batch, inside the second, and one short of the end.
  for (const int taken : {0, 1, 3, 39}) {
    SCOPED_TRACE(taken);
    qdb::TQDB source;
    source.SetReadOnly(true);
    source.SetFileName(temp_ / "In.trm");
    testing_support::ScriptedUi ui;
    mail::EncodedMessages made(source, 0, source.Count(), nullptr, true, {2, 1 << 20, 2, 0});
    for (int i = 0; i < taken; ++i) {
      const std::string payload(made.Next(ui).payload.View());
      EXPECT_EQ(payloads::ReadTR36Payload(payload).message.Text4, "subject " + source.KeyAt(i));
    }
    made.Finish();
    // The reader thread is gone: the source is this thread's again.
    platform::MemoryStream item;
    // Looked up by key, since the position of an item need not equal the number in its key once
    // keys have two digits.
    const int32_t last = source.IndexOfKey("39");
    source.SetItemIndex(last);
    source.GetItem(item);
    EXPECT_EQ(item.View(), lastItem);
    // A reader still at work would move the current item, so the index must be the one set here.
    EXPECT_EQ(source.ItemIndex(), last);
  }
}

}  // namespace
