// The mailbox conversion runs every message of a mailbox through the same
// pair of records and the same buffers; what they keep from one message to
// the next must never show in the next message's payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TR35PayloadWriter.h"
#include "mail/MapMessage.h"
#include "platform/MemoryStream.h"

namespace {

using mail::cMailMessage;
using mail::cTR3Message;

// Builds a message whose shape follows from the word, which must not be empty. Its length decides
// Text4, Flag2 and the date: "medium" with 6 letters gets a subject and the flag, "a" gets
// neither.
cTR3Message Message(size_t leading, size_t trailing, const std::string& word) {
  cTR3Message m;
  mail::tr3m_Reset(m);
  m.Text1 = word + "@example.org";
  m.Text4 = word.size() % 2 ? "" : "Subject " + word;
  m.Text10 = word;
  m.Date = 45000.25 + static_cast<double>(word.size());
  m.Flag2 = word.size() % 3 == 0;
  for (size_t i = 0; i < leading; ++i)
    m.LeadingLines.Append("X-" + word + ": " + std::to_string(i));
  for (size_t i = 0; i < trailing; ++i) {
    // Every fourth line is empty; the others vary in length, for example 78 letters and the word
    // for i = 6, but 14 and the word for i = 8.
    m.TrailingLines.Append(i % 4 == 3 ? "" : std::string(i * 13 % 90, word[0]) + word);
  }
  return m;
}

std::string Convert(const std::string& item, cTR3Message& source, cMailMessage& target,
                    platform::MemoryStream& stream, platform::MemoryStream& payload,
                    bool takeLines) {
  // Cut to nothing first, or the tail of a longer item before would follow a shorter one.
  stream.SetSize(0);
  stream.WriteBuffer(item.data(), static_cast<int64_t>(item.size()));
  stream.SetPosition(0);
  mail::tr3m_Decode(source, stream, true);
  if (takeLines) {
    // Gives the source's line lists to the target instead of copying them, so the source may
    // afterwards hold what the target had.
    mail::MapMessageTakingLines(source, target);
  } else {
    mail::MapMessage(source, target);
  }
  // The payload is not cleared here, since the encoder replaces whatever the stream holds.
  mail::mm_Encode(target, payload, [] { return 1234u; });
  mail::tr3m_Dispose(source);
  mail::mm_Dispose(target);
  return std::string(payload.View());
}

TEST(RecordReuse, EveryPayloadIsWhatFreshRecordsWouldWrite) {
  // Long and short messages alternate, 60 lines before 1 and 200 before 3, so that leftovers of a
  // long one would show in the next.
  const std::vector<cTR3Message> messages = {
      Message(2, 60, "long"),   Message(0, 1, "a"),         Message(5, 0, "medium"),
      Message(0, 0, "nothing"), Message(1, 200, "longest"), Message(2, 3, "short"),
  };
  // Copied lines, and lines that change places between the two records.
  for (const bool takeLines : {false, true}) {
    SCOPED_TRACE(takeLines ? "lines taken" : "lines copied");
    cTR3Message source;
    cMailMessage target;
    platform::MemoryStream stream;
    platform::MemoryStream payload;
    for (const auto& message : messages) {
      SCOPED_TRACE(message.Text10);
      const std::string item = payloads::WriteTR35Payload(message);
      cTR3Message freshSource;
      cMailMessage freshTarget;
      platform::MemoryStream freshStream;
      platform::MemoryStream freshPayload;
      // Always made with copied lines, so the second pass also proves that taking the lines gives
      // the same bytes as copying them.
      const std::string expected =
          Convert(item, freshSource, freshTarget, freshStream, freshPayload, false);
      EXPECT_EQ(Convert(item, source, target, stream, payload, takeLines), expected);
      // Two payloads that both lacked the message would be equal too; this makes sure the text is
      // really in there.
      EXPECT_NE(expected.find(message.Text10), std::string::npos);
    }
  }
}

}  // namespace
