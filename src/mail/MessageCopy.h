// The copy loop of one mailbox's conversion: the source's messages from the
// resume point on, made ready (EncodedMessages), added to the destination
// under the next keys, with the progress bar moved and a stop polled after
// every message. A message whose own bytes are damaged is passed over and
// reported; any other failure passes on, with the messages before it added.
//
// Runs on the converting thread; the reader thread it may start has ended
// when it returns or raises.
#pragma once

#include <string>

namespace qdb {
class TQDB;
}

namespace mail {

class MailboxResume;
class MigrationUi;
class WrittenMessages;
struct MailboxOptions;

enum class CopyEnd {
  Complete,  // every message of the source passed
  Stopped,   // the user asked to stop before the last one
};

// Copies the messages of `source` from `resume.Start()` into `dest`, telling
// `resume` of each. `writtenMessages`, when given, is told of every message
// added, for the check of the new file.
CopyEnd CopyMessages(qdb::TQDB& source, qdb::TQDB& dest, const std::string& sourcePath,
                     MailboxResume& resume, WrittenMessages* writtenMessages, MigrationUi& ui,
                     const MailboxOptions& options);

}  // namespace mail
