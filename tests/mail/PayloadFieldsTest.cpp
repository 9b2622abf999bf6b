// Payloads read back field by field: the boundary, made from the clock, is
// the only thing that two encodings of one message may differ in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mail/MailMessage.h"
#include "mail/PayloadFields.h"
#include "platform/MemoryStream.h"

namespace {

// A message with both line groups and two attachments, encoded with a
// boundary from the clock reading `clock`.
std::string Encoded(uint32_t clock, const std::string& body = "Body line") {
  mail::cMailMessage message;
  mail::mm_Reset(message);
  message.Text1 = "Subject";
  message.Text2 = "from@example.org";
  message.Flag2 = true;
  message.Date = 45000.5;
  message.LeadingLines.Append("Received: somewhere");
  message.TrailingLines.Append(body);
  for (const char* name : {"a.txt", "b.bin"}) {
    auto data = std::make_unique<platform::MemoryStream>();
    data->Write(name, 5);
    mail::mm_AddAttachment(message, name, std::move(data));
  }
  message.Size = 100;
  platform::MemoryStream payload;
  mail::mm_Encode(message, payload, [clock] { return clock; });
  mail::mm_Dispose(message);
  return std::string(payload.View());
}

TEST(PayloadFields, SplitsWhatARunWritesAndLeavesTheBoundaryOut) {
  const std::string payload = Encoded(7);
  const auto fields = mail::SplitPayload(payload);
  ASSERT_TRUE(fields.has_value());
  std::string names;
  for (const auto& field : *fields) {
    names += field.name + (field.identifies ? "*" : "") + ";";
    EXPECT_EQ(field.bytes.find("xMailBoundary"), std::string_view::npos) << field.name;
  }
  std::string expected;
  for (int line = 1; line <= 18; ++line) {
    expected +=
        "block 1 line " + std::to_string(line) + (line >= 11 && line <= 16 ? "" : "*") + ";";
  }
  expected +=
      "date*;extra;size;leading lines;trailing lines;attachment 1 name;attachment 1 bytes;"
      "attachment 2 name;attachment 2 bytes;";
  EXPECT_EQ(names, expected);
  EXPECT_EQ((*fields)[22].bytes, "Body line\r\n");
}

TEST(PayloadFields, DigestsDifferByContentNotByBoundary) {
  std::string scratch;
  const auto digests = [&](const std::string& payload) {
    return mail::DigestPayload(payload, scratch);
  };
  // Clock readings of different lengths change every length field of block 2.
  const auto first = digests(Encoded(7));
  const auto later = digests(Encoded(86399999));
  EXPECT_EQ(first.content, later.content);
  EXPECT_EQ(first.identity, later.identity);

  const auto changedBody = digests(Encoded(7, "Body linf"));
  EXPECT_FALSE(first.content == changedBody.content);
  EXPECT_EQ(first.identity, changedBody.identity);
  const std::string original = Encoded(7);
  const auto fields = mail::SplitPayload(original);
  const std::string changedPayload = Encoded(9, "Body linf");
  EXPECT_EQ(mail::FirstDifferingField(*fields, *mail::SplitPayload(changedPayload)),
            "trailing lines");
  EXPECT_EQ(mail::FirstDifferingField(*fields, *mail::SplitPayload(Encoded(8))), "");
}

TEST(PayloadFields, EveryCutOrForeignPayloadIsToldApart) {
  const std::string payload = Encoded(7);
  std::string scratch;
  const auto whole = mail::DigestPayload(payload, scratch);
  // No cut is read past its end, and none passes for the whole message.
  for (size_t size = 0; size < payload.size(); ++size) {
    const std::string cut = payload.substr(0, size);
    const auto fields = mail::SplitPayload(cut);
    if (fields) {
      EXPECT_NE(mail::FirstDifferingField(*fields, *mail::SplitPayload(payload)), "") << size;
    }
    EXPECT_FALSE(mail::DigestPayload(cut, scratch).content == whole.content) << size;
  }
  // Nor is any payload with one byte changed read past its end or taken
  // for the original.
  for (size_t at = 0; at < payload.size(); ++at) {
    for (const char value : {'\0', '\r', '\n', '!', '\xFF'}) {
      if (payload[at] == value) continue;
      std::string changed = payload;
      changed[at] = value;
      EXPECT_FALSE(mail::DigestPayload(changed, scratch).content == whole.content) << at;
    }
  }
  // A boundary line again one byte into the leading lines.
  const std::string boundary = payload.substr(
      payload.find("!TR36"), payload.find("\r\n", payload.find("!TR36")) - payload.find("!TR36"));
  std::string early = payload;
  early.insert(early.find(boundary) + boundary.size() + 3, boundary + "\r\n");
  EXPECT_NO_THROW(mail::SplitPayload(early));
  std::string negative = payload;
  negative[3] = '\x80';  // block 1's length below zero
  EXPECT_FALSE(mail::SplitPayload(negative).has_value());
  EXPECT_FALSE(mail::SplitPayload("not a message").has_value());
}

}  // namespace
