#include "mail/MapMessage.h"

#include <algorithm>

#include "mail/AttachmentLookup.h"
#include "mail/MessageTooLarge.h"
#include "platform/Files.h"

namespace mail {

namespace {

// Appends rather than replaces, so the target's lines must have been emptied by the reset before.
void CopyLines(const MessageLines& from, MessageLines& to) {
  to.AppendJoined(from.Text());
}

}  // namespace

std::string LocalAttachmentPath(const std::string& path) {
  std::string local = path;
  // With '/' as the separator, "C:\Mail\a.txt" becomes "C:/Mail/a.txt"; where the separator is a
  // backslash the path stays as written.
  if constexpr (platform::kPathDelimiter != '\\') {
    std::replace(local.begin(), local.end(), '\\', platform::kPathDelimiter);
  }
  return local;
}

void MapMessage(const cTR3Message& source, cMailMessage& target,
                const MissingAttachmentHandler& onMissing) {
  AttachmentHandling handling;
  handling.onMissing = onMissing;
  MapMessage(source, target, handling);
}

namespace {

// Everything but the two lists of lines, which the callers copy or exchange first.
void MapAllButLines(const cTR3Message& source, cMailMessage& target,
                    const AttachmentHandling& handling) {
  target.Text1 = source.Text1;
  target.Text2 = source.Text2;
  target.Text3 = source.Text3;
  target.Text4 = source.Text4;
  target.Text5 = source.Text5;
  target.Text6 = source.Text6;
  target.Text7 = source.Text7;
  target.Text8 = source.Text8;
  target.Text9 = source.Text9;
  target.Text10 = source.Text10;
  target.Date = source.Date;
  target.Flag1 = source.Flag1;
  target.Flag2 = source.Flag2;
  target.HasAttachments = source.HasAttachments;
  target.Flag3 = true;

  // Each place is looked at by opening it: a file found there is loaded at once.
  const auto load = [&target, &handling](const std::string& path) {
    return mm_AddAttachmentFileIfFound(target, path, *handling.env);
  };
  for (const auto& named : source.AttachmentFiles.Lines()) {
    if (handling.lookup == nullptr) {
      const std::string local = LocalAttachmentPath(named);
      if (load(local)) {
        if (handling.onTaken) handling.onTaken(named, local, false);
      } else if (handling.onMissing) {
        handling.onMissing(named);
      }
      continue;
    }
    const AttachmentLookup::Found found = handling.lookup->Find(named, load);
    if (found.way == AttachmentLookup::Way::NotFound) {
      if (handling.onMissing) handling.onMissing(named);
      continue;
    }
    if (found.way != AttachmentLookup::Way::AsWritten && handling.onFoundElsewhere) {
      handling.onFoundElsewhere(named, found.path);
    }
    if (handling.onTaken) {
      handling.onTaken(named, found.path, handling.lookup->IsOutsideSourceFolder(found.path));
    }
  }

  int64_t size =
      static_cast<int64_t>(target.TrailingLines.TextLength() + target.LeadingLines.TextLength());
  for (const auto& attachment : target.Attachments) size += attachment.Data->Size();
  if (size > kMaxPayloadField) throw EMessageTooLarge::Payload();
  target.Size = static_cast<int32_t>(size);
}

}  // namespace

void MapMessage(const cTR3Message& source, cMailMessage& target,
                const AttachmentHandling& handling) {
  mm_Reset(target);
  CopyLines(source.TrailingLines, target.TrailingLines);
  CopyLines(source.LeadingLines, target.LeadingLines);
  MapAllButLines(source, target, handling);
}

void MapMessageTakingLines(cTR3Message& source, cMailMessage& target,
                           const AttachmentHandling& handling) {
  // The reset comes before the swaps because the source receives what the target holds, which
  // would otherwise be the previous message's lines.
  mm_Reset(target);
  target.TrailingLines.Swap(source.TrailingLines);
  target.LeadingLines.Swap(source.LeadingLines);
  MapAllButLines(source, target, handling);
}

}  // namespace mail
