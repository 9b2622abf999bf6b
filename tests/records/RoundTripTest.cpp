// Messages written as the 3.5 program wrote them, decoded, mapped, encoded
// and parsed back: what a mailbox conversion does to every item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TR35PayloadWriter.h"
#include "TR36PayloadReader.h"
#include "mail/MapMessage.h"
#include "platform/MemoryStream.h"
#include "support/TempFolder.h"

namespace {

using mail::cMailMessage;
using mail::cTR3Message;
using payloads::ReadTR36Payload;
using payloads::WriteTR35Payload;

cTR3Message Decode(const std::string& payload) {
  platform::MemoryStream stream;
  stream.WriteBuffer(payload.data(), static_cast<int64_t>(payload.size()));
  // Writing left the position behind the payload; decoding has to start at its first byte.
  stream.SetPosition(0);
  cTR3Message m;
  mail::tr3m_Decode(m, stream, true);
  return m;
}

// The bits of variant choose the flags, so 0 to 7 cover all eight combinations, and its value is
// also the number of leading lines. Variant 5, for example, has Flag1 and HasAttachments set,
// Flag2 clear and five leading lines.
cTR3Message Message(int variant) {
  cTR3Message m;
  mail::tr3m_Reset(m);
  const std::string v = std::to_string(variant);
  m.Text1 = "\"Ann\" <ann@example.org>";
  m.Text2 = variant % 2 ? "" : "bob@example.org";
  m.Text3 = "";
  // Split because "c" is a hex digit: in one literal the escape would run on and swallow both
  // letters. The subject below is split before "ber" for the same reason.
  m.Text4 =
      "b\xe9"
      "cc";  // 8-bit texts pass unchanged
  m.Text5 = "Subject " + v +
            ": \xfc"
            "ber alles";
  m.Text6 = "t6";
  m.Text7 = std::string(300, 'x');
  m.Text8 = " leading and trailing blanks ";
  m.Text9 = "\t";
  m.Text10 = "<id" + v + "@example.org>";
  m.ContentType = "multipart/mixed";
  m.Text12 = "t12";
  // A fraction that a double cannot hold exactly. The tests compare with ==, so the date must come
  // through without any rounding.
  m.Date = 45000.123456789 + variant;
  m.Flag1 = variant & 1;
  m.Flag2 = variant & 2;
  m.HasAttachments = variant & 4;
  for (int i = 0; i < variant; ++i)
    m.LeadingLines.Append("header " + std::to_string(i) + ": value");
  // In all variants but 3 the trailing lines begin with an empty line, which must not get lost
  // next to the separator.
  if (variant != 3) m.TrailingLines.Append("");
  m.TrailingLines.Append("Body line of message " + v);
  m.TrailingLines.Append("");
  // This line is what makes "-- " unusable as a separator in the first test.
  m.TrailingLines.Append("-- ");
  return m;
}

void ExpectSame35(const cTR3Message& a, const cTR3Message& b) {
  EXPECT_EQ(a.Text1, b.Text1);
  EXPECT_EQ(a.Text2, b.Text2);
  EXPECT_EQ(a.Text4, b.Text4);
  EXPECT_EQ(a.Text5, b.Text5);
  EXPECT_EQ(a.Text7, b.Text7);
  EXPECT_EQ(a.Text8, b.Text8);
  EXPECT_EQ(a.Text9, b.Text9);
  EXPECT_EQ(a.Text10, b.Text10);
  EXPECT_EQ(a.ContentType, b.ContentType);
  EXPECT_EQ(a.Text12, b.Text12);
  EXPECT_EQ(a.Date, b.Date);
  EXPECT_EQ(a.Flag1, b.Flag1);
  EXPECT_EQ(a.Flag2, b.Flag2);
  EXPECT_EQ(a.HasAttachments, b.HasAttachments);
  EXPECT_EQ(a.AttachmentFiles.Lines(), b.AttachmentFiles.Lines());
  EXPECT_EQ(a.LeadingLines.Lines(), b.LeadingLines.Lines());
  EXPECT_EQ(a.TrailingLines.Lines(), b.TrailingLines.Lines());
}

TEST(RoundTrip, The35WriterAndDecoderAgreeForEveryLineEndAndSeparator) {
  struct Form {
    const char* lineEnd;
    std::optional<std::string> separator;
  };
  // Without a separator the writer chooses one itself; the other forms give it a fixed one.
  const std::vector<Form> forms = {{"\r\n", std::nullopt},
                                   {"\n", std::nullopt},
                                   {"\r", std::nullopt},
                                   {"\r\n", "--=_NextPart_000_0001"},
                                   {"\r\n", "-- "}};
  for (int variant = 0; variant < 8; ++variant) {
    cTR3Message original = Message(variant);
    // This path is never opened: writing and decoding treat it as plain text.
    original.AttachmentFiles.Add("C:\\Mail\\Attach\\file" + std::to_string(variant) + ".txt");
    for (const auto& form : forms) {
      SCOPED_TRACE("variant " + std::to_string(variant) + ", line end " +
                   std::to_string(form.lineEnd[0]) + ", separator " +
                   form.separator.value_or("(chosen)"));
      if (form.separator == "-- ") {
        // A separator equal to a list line cannot be written.
        EXPECT_THROW(WriteTR35Payload(original, {form.separator, form.lineEnd}),
                     std::invalid_argument);
        // Nothing was written, so there is nothing to decode for this form.
        continue;
      }
      ExpectSame35(Decode(WriteTR35Payload(original, {form.separator, form.lineEnd})), original);
    }
  }
}

TEST(RoundTrip, AMessageComesOutOfThe36PayloadAsItWentIntoThe35One) {
  testing_support::TempFolder folder;
  testing_support::WriteFile(folder / "notes.txt", "first attachment\r\n");
  testing_support::WriteFile(folder / "zero.dat", "");
  std::string binary;
  // The cast keeps the low byte. As 7 and 256 have no common factor, every byte value turns up in
  // each run of 256, zero, CR and LF among them, so any treatment of the data as text would show.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7);
  testing_support::WriteFile(folder / "image.bin", binary);

  for (int variant = 0; variant < 8; ++variant) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    cTR3Message original = Message(variant);
    // Variants 4 to 7 have HasAttachments set and get the files. One of the four does not exist
    // and must be reported, leaving three attachments in their order.
    if (variant & 4) {
      original.AttachmentFiles.Add(folder / "notes.txt");
      original.AttachmentFiles.Add(folder / "not-there.txt");
      original.AttachmentFiles.Add(folder / "zero.dat");
      original.AttachmentFiles.Add(folder / "image.bin");
    }
    const cTR3Message decoded = Decode(WriteTR35Payload(original));
    cMailMessage mapped;
    std::vector<std::string> missing;
    mail::MapMessage(decoded, mapped, [&](const std::string& p) { missing.push_back(p); });
    platform::MemoryStream payload;
    mail::mm_Encode(mapped, payload, [] { return 43210u; });
    // From here on the tests look at what was read back from the bytes, not at the mapped record.
    const payloads::TR36Payload read = ReadTR36Payload(payload.View());
    const cMailMessage& m = read.message;

    EXPECT_EQ(read.boundary, "!TR36_xMailBoundary43210_43210");
    EXPECT_EQ(
        std::vector<std::string>({m.Text1, m.Text2, m.Text3, m.Text4, m.Text5, m.Text6, m.Text7,
                                  m.Text8, m.Text9, m.Text10}),
        std::vector<std::string>({original.Text1, original.Text2, original.Text3, original.Text4,
                                  original.Text5, original.Text6, original.Text7, original.Text8,
                                  original.Text9, original.Text10}));
    EXPECT_EQ(m.Text17 + m.Text18, "");
    EXPECT_EQ(m.Date, original.Date);
    EXPECT_EQ(m.Extra, 0);
    EXPECT_EQ(m.Flag1, original.Flag1);
    EXPECT_EQ(m.Flag2, original.Flag2);
    EXPECT_TRUE(m.Flag3);
    EXPECT_FALSE(m.Flag4 || m.Flag5);
    EXPECT_EQ(m.HasAttachments, original.HasAttachments);
    EXPECT_EQ(m.LeadingLines.Lines(), original.LeadingLines.Lines());
    EXPECT_EQ(m.TrailingLines.Lines(), original.TrailingLines.Lines());

    // The size counts both lists with their line ends. Variant 0 has no leading lines, and its
    // trailing lines take 2 + 24 + 2 + 5 = 33 bytes.
    int64_t size = static_cast<int64_t>(original.LeadingLines.Text().size() +
                                        original.TrailingLines.Text().size());
    if (variant & 4) {
      ASSERT_EQ(m.Attachments.size(), 3u);
      EXPECT_EQ(m.Attachments[0].Name, "notes.txt");
      EXPECT_EQ(m.Attachments[0].Data->View(), "first attachment\r\n");
      EXPECT_EQ(m.Attachments[1].Name, "zero.dat");
      EXPECT_EQ(m.Attachments[1].Data->Size(), 0);
      EXPECT_EQ(m.Attachments[2].Name, "image.bin");
      EXPECT_EQ(m.Attachments[2].Data->View(), binary);
      EXPECT_EQ(missing, std::vector<std::string>{folder / "not-there.txt"});
      // The three files that were loaded; the missing one adds nothing. Variant 4 comes to 4 * 17
      // + 33 + 70018 = 70119.
      size += 18 + 0 + 70000;
    } else {
      EXPECT_TRUE(m.Attachments.empty());
      EXPECT_TRUE(missing.empty());
    }
    EXPECT_EQ(m.Size, size);
  }
}

// The reader is what the tests judge the encoder by: it must not accept a
// payload that lost bytes, unless the cut falls exactly between attachments.
TEST(RoundTrip, TheReaderRejectsACutPayload) {
  cMailMessage m;
  mail::MapMessage(Message(5), m);
  // No stream stands for empty data, so this attachment takes just its two sizes and a one-byte
  // name.
  mail::mm_AddAttachment(m, "a", nullptr);
  platform::MemoryStream payload;
  mail::mm_Encode(m, payload);
  const std::string_view whole = payload.View();
  // The full payload must be readable first; otherwise a reader that rejects everything would pass
  // the loop.
  ASSERT_NO_THROW(ReadTR36Payload(whole));
  // Where the only attachment starts: two sizes of 4 bytes and the name "a" before the end.
  const size_t lastAttachment = whole.size() - (4 + 4 + 1);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    // Cut here, the payload is a complete message without attachments, which no reader could tell
    // from a whole one.
    if (cut == lastAttachment) continue;
    EXPECT_THROW(ReadTR36Payload(whole.substr(0, cut)), payloads::TR36FormatError) << cut;
  }
}

}  // namespace
