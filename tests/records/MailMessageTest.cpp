/*
 * Checks the 3.6 message record and its encoder. A record is filled, encoded with a fixed clock
 * and compared with payload bytes written out by hand, so that any change of layout shows. The
 * payload is a length and a block of 18 text lines, then date and numbers, then a second length
 * and block holding the two line lists behind boundary lines, then the attachments. The remaining
 * tests cover the boundary text, adding and deleting attachments, and what disposing and resetting
 * clear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/MailMessage.h"
#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"

namespace {

using mail::cMailMessage;
using platform::MemoryStream;
using namespace std::string_literals;

// The stream is not rewound after the write; the encoder takes an attachment whole wherever its
// stream stands.
std::unique_ptr<MemoryStream> StreamOf(const std::string& bytes) {
  auto stream = std::make_unique<MemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return stream;
}

uint32_t Clock1234() {
  return 1234;
}

// The fixed default clock makes the boundary, and with it the whole payload, predictable. The
// encoder must also leave the stream at its end, which is checked for each payload made here.
std::string Encode(const cMailMessage& message, const mail::BoundaryClock& clock = Clock1234) {
  MemoryStream payload;
  mail::mm_Encode(message, payload, clock);
  EXPECT_EQ(payload.Position(), payload.Size());
  return std::string(payload.View());
}

// A record whose fields each land on a byte of their own in the payload.
void FillLiteral(cMailMessage& m) {
  // Reset comes first because it empties the lists and attachments; without it a second fill of
  // the same record would add to the first.
  mail::mm_Reset(m);
  m.Text1 = "a";
  m.Text2 = "b";
  m.Text3 = "c";
  m.Text4 = "d";
  m.Text5 = "e";
  m.Text6 = "f";
  m.Text7 = "g";
  m.Text8 = "h";
  m.Text9 = "i";
  m.Text10 = "j";
  m.Text17 = "q";
  m.Text18 = "r";
  m.Flag1 = true;
  m.Flag3 = true;
  m.Flag5 = true;
  m.Date = 45292.25;
  m.Extra = 7;
  // Four different bytes show the byte order: the payload must hold 04 03 02 01.
  m.Size = 0x01020304;
  m.LeadingLines.Append("lead");
  m.TrailingLines.Append("t1");
  m.TrailingLines.Append("");
  mail::mm_AddAttachment(m, "a.txt", StreamOf("hello"));
  mail::mm_AddAttachment(m, "empty", StreamOf(""));
}

// Must match the reading of Clock1234, and must stand before kLiteralPayload, which is built from
// it: objects in one file are initialized in the order they are defined.
const std::string kBoundary = "!TR36_xMailBoundary1234_1234";
// L1 is 10 * 3 + 6 * 3 + 2 * 3 = 54. L2 is two boundary lines of 28 + 2 bytes, then 6 for "lead",
// 4 for "t1" and 2 for the empty line, 72 in all. An attachment starts with the size of its data,
// then the size of its name; only the second one, with 0 and 5, shows that order. The names are
// literals of their own because "\x00" followed directly by "a" or "e" would be read as one longer
// hex escape.
const std::string kLiteralPayload =
    "\x36\x00\x00\x00"s                                            // L1 = 54
    "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"           // lines 1-10
    "1\r\n0\r\n1\r\n1\r\n0\r\n1\r\n"                               // flags, lines 11-16
    "q\r\nr\r\n"                                                   // Text17, Text18
    "\x00\x00\x00\x00\x88\x1d\xe6\x40"s                            // Date 45292.25
    "\x07\x00\x00\x00"s                                            // Extra
    "\x04\x03\x02\x01"s                                            // Size
    "\x48\x00\x00\x00"s                                            // L2 = 72
    + kBoundary + "\r\nlead\r\n" + kBoundary + "\r\nt1\r\n\r\n" +  // block 2
    "\x05\x00\x00\x00\x05\x00\x00\x00"s
    "a.txt"
    "hello"  // attachment 1
    "\x00\x00\x00\x00\x05\x00\x00\x00"s
    "empty";  // attachment 2

TEST(MailMessage, EncodesTheLiteralPayloadByteForByte) {
  cMailMessage m;
  FillLiteral(m);
  EXPECT_EQ(Encode(m), kLiteralPayload);
}

TEST(MailMessage, EncodingLeavesTheRecordAsItWas) {
  cMailMessage m;
  FillLiteral(m);
  // The attachment is written whole, wherever its stream stands.
  m.Attachments[0].Data->SetPosition(3);
  EXPECT_EQ(Encode(m), kLiteralPayload);
  // Encoding must put the position back where the caller had it.
  EXPECT_EQ(m.Attachments[0].Data->Position(), 3);
  EXPECT_EQ(Encode(m), kLiteralPayload);
}

TEST(MailMessage, EncodingReplacesWhatThePayloadStreamHeld) {
  cMailMessage m;
  FillLiteral(m);
  MemoryStream payload;
  // The count is the length of the text without its closing zero. With the position then moved to
  // 5, an encoder that merely wrote from there would leave five old bytes in front.
  payload.WriteBuffer("old bytes that are longer than nothing", 38);
  payload.SetPosition(5);
  mail::mm_Encode(m, payload, Clock1234);
  EXPECT_EQ(payload.View(), kLiteralPayload);
  EXPECT_EQ(payload.Position(), payload.Size());
}

TEST(MailMessage, AMessageWithoutLinesOrAttachmentsEndsWithTwoBoundaryLines) {
  cMailMessage m;
  mail::mm_Reset(m);
  // Reset leaves a date above 43000, so a fixed one is set; 2.0 has a single nonzero byte, the
  // last.
  m.Date = 2.0;
  const std::string payload = Encode(m, [] { return 0u; });
  // Twelve empty lines of 2 bytes and six flag lines of 3 make 42, the 0x2a in front. The two
  // boundary lines of block 2 have 22 + 2 bytes each, together 48 or 0x30. The eight zero bytes
  // between date and second length are Extra and Size.
  const std::string block1 =
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n";
  const std::string block2 = "!TR36_xMailBoundary0_0\r\n!TR36_xMailBoundary0_0\r\n";
  EXPECT_EQ(payload, "\x2a\x00\x00\x00"s + block1 + "\x00\x00\x00\x00\x00\x00\x00\x40"s +
                         "\x00\x00\x00\x00\x00\x00\x00\x00\x30\x00\x00\x00"s + block2);
}

// Each flag alone, and the block 1 line (1-based) that then reads "1".
TEST(MailMessage, EachFlagHasItsLineInBlock1) {
  const std::vector<std::pair<bool cMailMessage::*, int>> cases = {
      {&cMailMessage::Flag1, 11},          {&cMailMessage::Flag2, 12}, {&cMailMessage::Flag3, 13},
      {&cMailMessage::HasAttachments, 14}, {&cMailMessage::Flag4, 15}, {&cMailMessage::Flag5, 16},
  };
  for (const auto& [flag, line] : cases) {
    SCOPED_TRACE("line " + std::to_string(line));
    cMailMessage m;
    mail::mm_Reset(m);
    // HasAttachments goes through here too, set without any attachment: the encoder writes the
    // field as it stands and does not look at the list.
    m.*flag = true;
    const std::string payload = Encode(m);
    // With all texts empty, block 1 is 10 empty lines, 6 flag lines, 2 empty lines.
    std::string expected;
    for (int i = 1; i <= 18; ++i) {
      expected += (i >= 11 && i <= 16) ? (i == line ? "1" : "0") : "";
      expected += "\r\n";
    }
    // The first 4 bytes are the length of block 1, so the lines start at offset 4.
    EXPECT_EQ(payload.substr(4, expected.size()), expected);
  }
  EXPECT_STREQ(mail::mm_FlagText(true), "1");
  EXPECT_STREQ(mail::mm_FlagText(false), "0");
}

TEST(MailMessage, TheBoundaryCarriesTheClockReadingTwice) {
  EXPECT_EQ(mail::mm_NewBoundary([] { return 0u; }), "!TR36_xMailBoundary0_0");
  // The highest reading of a day in milliseconds: 24 * 60 * 60 * 1000 - 1.
  EXPECT_EQ(mail::mm_NewBoundary([] { return 86399999u; }), "!TR36_xMailBoundary86399999_86399999");
  EXPECT_EQ(mail::mm_NewBoundary([] { return 5000u; }), "!TR36_xMailBoundary5000_5000");

  // The system clock: a reading of today, the same number twice.
  const std::string now = mail::mm_NewBoundary();
  const std::string prefix = "!TR36_xMailBoundary";
  ASSERT_EQ(now.substr(0, prefix.size()), prefix);
  const std::string numbers = now.substr(prefix.size());
  const size_t underscore = numbers.find('_');
  ASSERT_NE(underscore, std::string::npos) << now;
  const std::string number = numbers.substr(0, underscore);
  EXPECT_EQ(numbers.substr(underscore + 1), number);
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << now;
  // The number is written without padding: a leading zero is allowed only for zero itself.
  EXPECT_TRUE(number == "0" || number[0] != '0') << now;
  EXPECT_LE(std::stoll(number), 86399999);
}

TEST(MailMessage, EveryEncodingAsksTheClockForItsBoundary) {
  cMailMessage m;
  mail::mm_Reset(m);
  uint32_t reading = 100;
  // Captured by reference, so setting reading below changes what the next encoding sees.
  const auto clock = [&reading] { return reading; };
  const std::string first = Encode(m, clock);
  const std::string sameMillisecond = Encode(m, clock);
  reading = 101;
  const std::string later = Encode(m, clock);
  // The boundary depends on nothing but the clock, so two encodings at one reading are equal byte
  // for byte.
  EXPECT_EQ(first, sameMillisecond);
  EXPECT_NE(first, later);
  EXPECT_NE(later.find("!TR36_xMailBoundary101_101\r\n"), std::string::npos);
}

TEST(MailMessage, AttachmentsAreKeptInOrderAndDeletedByIndex) {
  cMailMessage m;
  mail::mm_Reset(m);
  EXPECT_FALSE(m.HasAttachments);
  mail::mm_AddAttachment(m, "one", StreamOf("1"));
  EXPECT_TRUE(m.HasAttachments);
  mail::mm_AddAttachment(m, "two", StreamOf("22"));
  mail::mm_AddAttachment(m, "three", StreamOf("333"));

  MemoryStream& two = mail::mm_GetAttachmentStream(m, 1);
  two.SetPosition(2);
  // Asking for the stream rewinds it: the position 2 set just before is back at 0.
  EXPECT_EQ(mail::mm_GetAttachmentStream(m, 1).Position(), 0);
  EXPECT_EQ(two.View(), "22");
  EXPECT_THROW(mail::mm_GetAttachmentStream(m, 3), platform::EStringListError);
  EXPECT_THROW(mail::mm_GetAttachmentStream(m, -1), platform::EStringListError);

  // The result tells whether attachments are left: true with two and with one remaining, false
  // once the last is gone. Later ones move up, so "three" becomes index 1.
  EXPECT_TRUE(mail::mm_DeleteAttachment(m, 1));
  ASSERT_EQ(m.Attachments.size(), 2u);
  EXPECT_EQ(m.Attachments[0].Name, "one");
  EXPECT_EQ(m.Attachments[1].Name, "three");
  // Two are left, so index 2 is one past the end. The catch is written out because the message is
  // checked too, and it must name the index.
  try {
    mail::mm_DeleteAttachment(m, 2);
    ADD_FAILURE() << "deleting a missing attachment must fail";
  } catch (const platform::EStringListError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (2)");
  }
  EXPECT_TRUE(mail::mm_DeleteAttachment(m, 0));
  EXPECT_FALSE(mail::mm_DeleteAttachment(m, 0));
  EXPECT_FALSE(m.HasAttachments);
}

TEST(MailMessage, DisposeAndResetLeaveNothingOfTheLastMessage) {
  cMailMessage m;
  FillLiteral(m);
  mail::mm_Dispose(m);
  EXPECT_TRUE(m.Attachments.empty());
  EXPECT_EQ(m.LeadingLines.Count() + m.TrailingLines.Count(), 0);

  // Filled again so that Reset has to clear a full record by itself, not one that Dispose has
  // already emptied.
  FillLiteral(m);
  mail::mm_Reset(m);
  EXPECT_TRUE(m.Attachments.empty());
  EXPECT_EQ(m.LeadingLines.Count() + m.TrailingLines.Count(), 0);
  EXPECT_EQ(m.Text1 + m.Text10 + m.Text17 + m.Text18, "");
  EXPECT_EQ(m.Size, 0);
  EXPECT_EQ(m.Extra, 0);
  EXPECT_FALSE(m.Flag1 || m.Flag2 || m.Flag3 || m.Flag4 || m.Flag5 || m.HasAttachments);
  // The date is the one field checked here that Reset does not bring to zero or empty.
  EXPECT_GT(m.Date, 43000.0);
}

}  // namespace
