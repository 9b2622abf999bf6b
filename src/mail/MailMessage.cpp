#include "mail/MailMessage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "mail/MessageTooLarge.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/LittleEndian.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"

namespace mail {

namespace {

using platform::MemoryStream;

constexpr std::string_view kLineEnd = "\r\n";

// The part of a path after its last folder or drive separator, whichever
// system wrote it.
std::string AttachmentName(const std::string& path) {
  // Both slashes and the colon count on any system: "C:\docs\a.txt" and "C:a.txt" both give
  // "a.txt". A path that ends in a separator gives an empty name.
  const size_t at = path.find_last_of("/\\:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

const cMailAttachment& AttachmentAt(const cMailMessage& message, int index) {
  // The negative test comes first, since the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= message.Attachments.size()) {
    throw platform::EStringListError(index);
  }
  return message.Attachments[static_cast<size_t>(index)];
}

// An attachment without a stream counts as zero bytes, so measuring and writing agree on it.
std::string_view DataOf(const cMailAttachment& attachment) {
  return attachment.Data ? attachment.Data->View() : std::string_view();
}

using Block1Lines = std::array<std::string_view, 18>;

// The order here is the order in the payload, which differs from the order of the record's fields.
// The lines are views into the record's own strings, so the record must not change while they are
// in use.
Block1Lines Block1(const cMailMessage& m) {
  return {m.Text1,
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
}

// "!TR36_xMailBoundary", the number, "_", the number: formatted without
// allocating, since every message makes one.
class Boundary {
 public:
  // A reading of 1234 gives "!TR36_xMailBoundary1234_1234", 28 characters. The digits are
  // formatted once and then copied from earlier in the same buffer.
  explicit Boundary(uint32_t number) {
    constexpr std::string_view kPrefix = "!TR36_xMailBoundary";
    char* at = std::copy(kPrefix.begin(), kPrefix.end(), text_);
    char* digits = at;
    at = std::to_chars(at, text_ + sizeof text_, number).ptr;
    const std::string_view once(digits, static_cast<size_t>(at - digits));
    *at++ = '_';
    at = std::copy(once.begin(), once.end(), at);
    size_ = static_cast<size_t>(at - text_);
  }
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[48];  // the prefix, two numbers of at most 10 digits and "_"
  size_t size_ = 0;
};

uint32_t BoundaryNumber(const BoundaryClock& clock) {
  return clock ? clock() : platform::UtcTimeOfDayMilliseconds();
}

// Writes into room made beforehand for exactly the bytes it is given.
class PayloadWriter {
 public:
  // Nothing here checks for the end of the room: a field added to the writing must also be added
  // to the total in WritePayload, or the writer runs past it.
  explicit PayloadWriter(uint8_t* at) : at_(at) {}
  void Put(std::string_view text) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (text.empty()) return;
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void PutLine(std::string_view text) {
    Put(text);
    Put(kLineEnd);
  }
  // The text already carries its line ends, so none is added as PutLine would.
  void PutLines(const MessageLines& lines) { Put(lines.Text()); }
  void PutInt32(int64_t value) {
    platform::StoreInt32LE(at_, static_cast<int32_t>(value));
    at_ += 4;
  }
  void PutDouble(double value) {
    platform::StoreDoubleLE(at_, value);
    at_ += 8;
  }

 private:
  uint8_t* at_;
};

// With empty texts, no lines and a 28-character boundary, block 1 takes 6 * 3 + 12 * 2 = 42 bytes
// and block 2 takes 2 * 30 = 60. The fixed fields add 24, so the total is 126.
void WritePayload(const cMailMessage& message, MemoryStream& payload, std::string_view boundary) {
  const Block1Lines lines = Block1(message);
  int64_t block1 = 0;
  for (auto line : lines) block1 += static_cast<int64_t>(line.size() + kLineEnd.size());
  const int64_t boundaryLine = static_cast<int64_t>(boundary.size() + kLineEnd.size());
  const int64_t block2 = 2 * boundaryLine +
                         static_cast<int64_t>(message.LeadingLines.TextLength()) +
                         static_cast<int64_t>(message.TrailingLines.TextLength());
  // Every length field is at most the whole payload, so one check on the
  // total keeps all of them, and the item's own size, from wrapping.
  int64_t total = 4 + block1 + 8 + 4 + 4 + 4 + block2;
  // Each attachment adds two 4-byte lengths: a 10-byte file named "a.txt" adds 8 + 5 + 10 = 23
  // bytes.
  for (const auto& attachment : message.Attachments) {
    total += 4 + 4 + static_cast<int64_t>(attachment.Name.size()) +
             static_cast<int64_t>(DataOf(attachment).size());
  }
  // This has to stay ahead of the writing, because PutInt32 narrows its values without a check.
  if (total > kMaxPayloadField) throw EMessageTooLarge::Payload();

  PayloadWriter out(payload.BeginWrite(total));
  out.PutInt32(block1);
  for (auto line : lines) out.PutLine(line);
  out.PutDouble(message.Date);
  out.PutInt32(message.Extra);
  out.PutInt32(message.Size);

  // This length covers both boundary lines and both lists, but not the attachments behind them.
  out.PutInt32(block2);
  out.PutLine(boundary);
  out.PutLines(message.LeadingLines);
  out.PutLine(boundary);
  out.PutLines(message.TrailingLines);

  // The data length is stored before the name length, although the name's bytes come before the
  // data.
  for (const auto& attachment : message.Attachments) {
    const std::string_view data = DataOf(attachment);
    out.PutInt32(static_cast<int64_t>(data.size()));
    out.PutInt32(static_cast<int64_t>(attachment.Name.size()));
    out.Put(attachment.Name);
    out.Put(data);
  }
  payload.EndWrite(total);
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
  // mm_Dispose clears only attachments and lines; the texts, numbers, date and other flags are
  // reset above.
  mm_Dispose(message);
}

void mm_AddAttachment(cMailMessage& message, const std::string& name,
                      std::unique_ptr<MemoryStream> data) {
  // mm_GetAttachmentStream dereferences the stream unchecked, so a missing one is replaced by an
  // empty one.
  if (!data) data = std::make_unique<MemoryStream>();
  message.Attachments.push_back({name, std::move(data)});
  message.HasAttachments = true;
}

namespace {

// Loads the open file of `size` bytes whole and adds it under the path's name.
void AddOpenAttachmentFile(cMailMessage& message, const std::string& path, platform::OsFile& file,
                           int64_t size) {
  if (size > kMaxPayloadField) throw EMessageTooLarge::Attachment(path);
  // The attachment joins the record only after the whole file has been read, so a failed load
  // leaves the record as it was.
  auto data = std::make_unique<MemoryStream>();
  uint8_t* room = data->BeginWrite(size);
  // A file that yields fewer bytes than its size at opening raises an error instead of being
  // stored short.
  if (size > 0 && file.Read(room, static_cast<size_t>(size)) != size) throw platform::EReadError();
  data->EndWrite(size);
  data->SetPosition(0);
  mm_AddAttachment(message, AttachmentName(path), std::move(data));
}

}  // namespace

void mm_AddAttachmentFile(cMailMessage& message, const std::string& path, platform::Env& env) {
  platform::OsFile file;
  int64_t size = 0;
  const int error = env.OpenRegular(file, path, size);
  if (error != 0)
    throw platform::EFOpenError(path, error == platform::OsFile::kNotRegularFile ? 0 : error);
  AddOpenAttachmentFile(message, path, file, size);
}

bool mm_AddAttachmentFileIfFound(cMailMessage& message, const std::string& path,
                                 platform::Env& env) {
  platform::OsFile file;
  int64_t size = 0;
  const int error = env.OpenRegular(file, path, size);
  if (error == platform::OsFile::kNotRegularFile) return false;
  if (error != 0) {
    // A file that is there but cannot be opened fails; one whose path leads
    // nowhere (the common miss, answered by the open alone) is not found.
    if (platform::ClassifyOsError(error) == platform::OsErrorKind::NotFound ||
        !platform::FileExists(path)) {
      return false;
    }
    throw platform::EFOpenError(path, error);
  }
  AddOpenAttachmentFile(message, path, file, size);
  return true;
}

MemoryStream& mm_GetAttachmentStream(cMailMessage& message, int index) {
  // The index is checked before the stream is touched. The helper returns a const attachment, but
  // the stream behind its pointer can still be changed.
  MemoryStream& stream = *AttachmentAt(message, index).Data;
  stream.SetPosition(0);
  return stream;
}

bool mm_DeleteAttachment(cMailMessage& message, int index) {
  // Called only for its exception: erasing at an index out of range would be undefined. Later
  // attachments move down by one, so after deleting index 0 the old index 1 is the new 0.
  AttachmentAt(message, index);
  message.Attachments.erase(message.Attachments.begin() + index);
  message.HasAttachments = !message.Attachments.empty();
  return message.HasAttachments;
}

void mm_Dispose(cMailMessage& message) noexcept {
  // Tested before the list is cleared. A flag that was set while the list was empty keeps its
  // value.
  if (!message.Attachments.empty()) message.HasAttachments = false;
  message.Attachments.clear();
  message.TrailingLines.Recycle();
  message.LeadingLines.Recycle();
}

std::string mm_NewBoundary(const BoundaryClock& clock) {
  return std::string(Boundary(BoundaryNumber(clock)).View());
}

// The texts are literals, so the views Block1 takes of them never dangle.
const char* mm_FlagText(bool flag) {
  return flag ? "1" : "0";
}

void mm_Encode(const cMailMessage& message, MemoryStream& payload, const BoundaryClock& clock) {
  // Emptied, not released: a stream reused for every message keeps its buffer.
  payload.SetSize(0);
  try {
    // The temporary boundary lives until the call returns, so its view stays valid throughout. The
    // clock is read inside the try block, so a clock that throws also leaves the payload empty.
    WritePayload(message, payload, Boundary(BoundaryNumber(clock)).View());
  } catch (...) {
    payload.SetSize(0);
    throw;
  }
}

}  // namespace mail
