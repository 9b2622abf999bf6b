// Builds the 3.6 record of a message from its decoded 3.5 record, loading
// the attachment files that the 3.5 message names.
//
// The 3.5 record is only read; the 3.6 record is reset and filled, and owns
// the loaded attachments. Not safe to share between threads.
#pragma once

#include <functional>
#include <string>

#include "mail/MailMessage.h"
#include "mail/TR3Message.h"
#include "platform/Env.h"

namespace mail {

class AttachmentLookup;

// Called with the path (as the message stores it) of every attachment file
// that the 3.5 message names but that is not a file on disk, so that silent
// losses can be told to the user.
using MissingAttachmentHandler = std::function<void(const std::string& path)>;

// Called with the path as written and the path used for an attachment file
// that a lookup found other than as written.
using FoundElsewhereHandler =
    std::function<void(const std::string& written, const std::string& used)>;

// Called for every attachment file loaded, with the path as written, the
// path it was loaded from, and whether that lies outside the source folder
// (never, without a lookup to know the folder).
using TakenHandler =
    std::function<void(const std::string& written, const std::string& used, bool outside)>;

// How a conversion looks for the attachment files of its messages.
struct AttachmentHandling {
  const AttachmentLookup* lookup = nullptr;  // none: the path as written only
  MissingAttachmentHandler onMissing;
  FoundElsewhereHandler onFoundElsewhere;
  TakenHandler onTaken;
  // What attachment files are opened through.
  platform::Env* env = &platform::Env::Default();
};

// A 3.5 attachment path as it is looked up here: installations come from
// Windows, so a backslash separates folders and is read as this system's separator.
std::string LocalAttachmentPath(const std::string& path);

// Resets `target` and fills it from `source`. Attachment files are loaded
// with mm_AddAttachmentFileIfFound and raise what it raises; a path under
// which no regular file exists is left out and reported to `onMissing` when
// one is given.
// Raises EMessageTooLarge when the lines and attachments together exceed `Size`.
void MapMessage(const cTR3Message& source, cMailMessage& target,
                const MissingAttachmentHandler& onMissing = {});

// The same, looking for each attachment file through `handling.lookup`.
void MapMessage(const cTR3Message& source, cMailMessage& target,
                const AttachmentHandling& handling);

// MapMessage for a pair of records refilled message after message: the
// leading and trailing lines move into `target` instead of being copied, and
// `source` gets back the emptied lines (and their storage) that `target`
// held, so neither record allocates once the lines fit. `source` is left
// without those lines; its texts, flags and attachment files stay.
void MapMessageTakingLines(cTR3Message& source, cMailMessage& target,
                           const AttachmentHandling& handling = {});

}  // namespace mail
