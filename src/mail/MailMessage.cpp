#include "mail/MailMessage.h"

#include <array>
#include <string_view>

#include "mail/MessageTooLarge.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/LittleEndian.h"

namespace mail {

namespace {

using platform::MemoryStream;

constexpr std::string_view kLineEnd = "\r\n";

// The part of a path after its last folder or drive separator, whichever
// system wrote it.
std::string AttachmentName(const std::string& path) {
  const size_t at = path.find_last_of("/\\:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

const cMailAttachment& AttachmentAt(const cMailMessage& message, int index) {
  if (index < 0 || static_cast<size_t>(index) >= message.Attachments.size()) {
    throw platform::EStringListError(index);
  }
  return message.Attachments[static_cast<size_t>(index)];
}

std::string_view DataOf(const cMailAttachment& attachment) {
  return attachment.Data ? attachment.Data->View() : std::string_view();
}

std::string Block1(const cMailMessage& m) {
  const std::array<std::string_view, 18> lines = {m.Text1,
                                                  m.Text2,
                                                  m.Text3,
                                                  m.Text4,
                                                  m.Text5,
                                                  m.Text6,
                                                  m.Text7,
                                                  m.Text8,
                                                  m.Text9,
                                                  m.Text10,
                                                  mm_FlagText(m.Flag1),
                                                  mm_FlagText(m.Flag2),
                                                  mm_FlagText(m.Flag3),
                                                  mm_FlagText(m.HasAttachments),
                                                  mm_FlagText(m.Flag4),
                                                  mm_FlagText(m.Flag5),
                                                  m.Text17,
                                                  m.Text18};
  size_t size = 0;
  for (auto line : lines) size += line.size() + kLineEnd.size();
  std::string block;
  block.reserve(size);
  for (auto line : lines) {
    block += line;
    block += kLineEnd;
  }
  return block;
}

void WriteInt32(MemoryStream& stream, int64_t value) {
  uint8_t bytes[4];
  platform::StoreInt32LE(bytes, static_cast<int32_t>(value));
  stream.WriteBuffer(bytes, 4);
}

void WriteText(MemoryStream& stream, std::string_view text) {
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void WriteLines(MemoryStream& stream, const platform::StringList& lines) {
  for (const auto& line : lines.Lines()) {
    WriteText(stream, line);
    WriteText(stream, kLineEnd);
  }
}

void WritePayload(const cMailMessage& message, MemoryStream& payload, const std::string& boundary) {
  const std::string block1 = Block1(message);
  const int64_t boundaryLine = static_cast<int64_t>(boundary.size() + kLineEnd.size());
  const int64_t block2 = 2 * boundaryLine +
                         static_cast<int64_t>(message.LeadingLines.TextLength()) +
                         static_cast<int64_t>(message.TrailingLines.TextLength());
  // Every length field is at most the whole payload, so one check on the
  // total keeps all of them, and the item's own size, from wrapping.
  int64_t total = 4 + static_cast<int64_t>(block1.size()) + 8 + 4 + 4 + 4 + block2;
  for (const auto& attachment : message.Attachments) {
    total += 4 + 4 + static_cast<int64_t>(attachment.Name.size()) +
             static_cast<int64_t>(DataOf(attachment).size());
  }
  if (total > kMaxPayloadField) throw EMessageTooLarge::Payload();

  payload.Reserve(total);
  WriteInt32(payload, static_cast<int64_t>(block1.size()));
  WriteText(payload, block1);
  uint8_t date[8];
  platform::StoreDoubleLE(date, message.Date);
  payload.WriteBuffer(date, 8);
  WriteInt32(payload, message.Extra);
  WriteInt32(payload, message.Size);

  WriteInt32(payload, block2);
  WriteText(payload, boundary);
  WriteText(payload, kLineEnd);
  WriteLines(payload, message.LeadingLines);
  WriteText(payload, boundary);
  WriteText(payload, kLineEnd);
  WriteLines(payload, message.TrailingLines);

  for (const auto& attachment : message.Attachments) {
    const std::string_view data = DataOf(attachment);
    WriteInt32(payload, static_cast<int64_t>(data.size()));
    WriteInt32(payload, static_cast<int64_t>(attachment.Name.size()));
    WriteText(payload, attachment.Name);
    WriteText(payload, data);
  }
}

}  // namespace

void mm_Reset(cMailMessage& message) {
  for (auto text : {&cMailMessage::Text1, &cMailMessage::Text2, &cMailMessage::Text3,
                    &cMailMessage::Text4, &cMailMessage::Text5, &cMailMessage::Text6,
                    &cMailMessage::Text7, &cMailMessage::Text8, &cMailMessage::Text9,
                    &cMailMessage::Text18, &cMailMessage::Text10, &cMailMessage::Text17}) {
    (message.*text).clear();
  }
  message.Size = 0;
  message.Extra = 0;
  for (auto flag : {&cMailMessage::Flag5, &cMailMessage::Flag4, &cMailMessage::Flag3,
                    &cMailMessage::Flag1, &cMailMessage::Flag2, &cMailMessage::HasAttachments}) {
    message.*flag = false;
  }
  message.Date = platform::Now();
  mm_Dispose(message);
}

void mm_AddAttachment(cMailMessage& message, const std::string& name,
                      std::unique_ptr<MemoryStream> data) {
  if (!data) data = std::make_unique<MemoryStream>();
  message.Attachments.push_back({name, std::move(data)});
  message.HasAttachments = true;
}

void mm_AddAttachmentFile(cMailMessage& message, const std::string& path) {
  platform::FileStream file(path, platform::OpenMode::ReadOnly);
  const int64_t size = file.Size();
  if (size > kMaxPayloadField) throw EMessageTooLarge::Attachment(path);
  auto data = std::make_unique<MemoryStream>();
  data->SetSize(size);
  file.ReadBuffer(data->Data(), size);
  mm_AddAttachment(message, AttachmentName(path), std::move(data));
}

MemoryStream& mm_GetAttachmentStream(cMailMessage& message, int index) {
  MemoryStream& stream = *AttachmentAt(message, index).Data;
  stream.SetPosition(0);
  return stream;
}

bool mm_DeleteAttachment(cMailMessage& message, int index) {
  AttachmentAt(message, index);
  message.Attachments.erase(message.Attachments.begin() + index);
  message.HasAttachments = !message.Attachments.empty();
  return message.HasAttachments;
}

void mm_Dispose(cMailMessage& message) noexcept {
  if (!message.Attachments.empty()) message.HasAttachments = false;
  message.Attachments.clear();
  message.TrailingLines.Clear();
  message.LeadingLines.Clear();
}

std::string mm_NewBoundary(const BoundaryClock& clock) {
  const std::string number = std::to_string(clock ? clock() : platform::UtcTimeOfDayMilliseconds());
  return "!TR36_xMailBoundary" + number + "_" + number;
}

const char* mm_FlagText(bool flag) {
  return flag ? "1" : "0";
}

void mm_Encode(const cMailMessage& message, MemoryStream& payload, const BoundaryClock& clock) {
  // Emptied, not released: a stream reused for every message keeps its buffer.
  payload.SetSize(0);
  try {
    WritePayload(message, payload, mm_NewBoundary(clock));
  } catch (...) {
    payload.SetSize(0);
    throw;
  }
}

}  // namespace mail
