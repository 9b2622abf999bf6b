// The rescue of a damaged 3.5 mailbox file (cut short, its index or part of
// its data damaged) for the conversion: the messages the database's rescue
// proves whole (qdb/QDBRescue.h, mail/TR3StoredForm.h) are written into a
// sound temporary mailbox file, which the conversion then reads as it reads
// any mailbox, so that each rescued message is converted exactly as a sound
// run converts it. The same damaged file gives the same temporary file on
// every run, which is how a later run knows it converted it already.
//
// The RescuedMailbox owns its temporary file and deletes it when it goes;
// an interrupted program deletes it too (platform/writeback/TransientFiles.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "qdb/Password.h"

namespace mail {

struct RescuedMailbox {
  std::string path;  // the temporary mailbox file
  int64_t rescued = 0;
  std::optional<int64_t> lost;  // none when the index does not say how many there were
  // The data was searched without the index: messages deleted long ago may be among them.
  bool scanned = false;

  RescuedMailbox() = default;
  ~RescuedMailbox();
  RescuedMailbox(const RescuedMailbox&) = delete;
  RescuedMailbox& operator=(const RescuedMailbox&) = delete;
};

// Whether `error`, raised opening the mailbox `sourcePath`, says the file is damaged.
bool IsDamagedMailboxError(std::string_view error, const std::string& sourcePath);

// Rescues the damaged mailbox at `sourcePath` into a temporary file in the
// database's working-file folder, protected with `password` when the
// mailbox is protected. Raises what the rescue raises: EQDBInvalidPW for a
// protected mailbox without its password, EQDBFileError for a file that
// cannot be read.
// The files are opened and made through `env`.
std::unique_ptr<RescuedMailbox> RescueMailbox(platform::Env& env, const std::string& sourcePath,
                                              const qdb::TPassword* password = nullptr);

// "… is damaged: 310 messages rescued, 190 could not be read", with what the
// numbers mean.
std::string DamagedMailboxText(const std::string& sourcePath, const RescuedMailbox& rescued);

}  // namespace mail
