// Writes Torvane 3.5 installations for tests, benchmarks and the README
// demo: the settings files and a tree of ".trm" mailboxes of generated mail.
// Deterministic for a seed, apart from nothing: no clock is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mail/TR3Message.h"

namespace sample {

struct SampleOptions {
  uint64_t seed = 1;
  int messages = 40;  // across all mailboxes
  int mailboxes = 4;
  bool attachments = false;  // every fifth message names attachment files, one of ten missing
  bool compress = false;     // store the items compressed
  // Store the items in an order unrelated to their keys, as a mailbox edited
  // for years or put together from others does (deterministic for the seed).
  bool shuffled = false;
  std::string password;    // protect every mailbox with it when not empty
  size_t bodyBytes = 600;  // about this much body text per message
  // Put before an attachment file's name in the payloads; empty: the
  // installation's own absolute "Attachments" folder.
  std::string attachmentBase;
  // Names beyond ASCII, in the installation's code page: the first account
  // is "Büro", the second mailbox "Entwürfe", the folder of the others
  // "Gelöscht €" and the attachment files that are not reports lie in
  // "Anhänge" as "Rechnung März.pdf".
  bool international = false;
};

// A whole installation in `folder` (created when missing).
void WriteInstallation(const std::string& folder, const SampleOptions& options);

// The settings files of an installation: options, accounts, contacts,
// signatures. `firstAccount` names the first of the two accounts.
void WriteSettings(const std::string& folder, const std::string& firstAccount = "Work");

// The showcase mail tree of the bundled sample, in `folder` + "Mail" and
// `folder` + "Attachments": nested ".fld" folders, a folder without ".fld",
// an upper-case ".TRM", a name with a further dot, an empty mailbox, a
// compressed one, attachments present and missing, a damaged mailbox and a
// mailbox protected by `password`. `attachmentBase` as in SampleOptions.
void WriteShowcase(const std::string& folder, const std::string& attachmentBase,
                   const std::string& password);

// A mailbox file holding the messages, in order, under the keys "0", "1", ...
void WriteMailbox(const std::string& path, const std::vector<mail::cTR3Message>& messages,
                  bool compress, const std::string& password);

// The same for `count` messages made one at a time by `make(i)`, so a large
// mailbox never stands in memory whole. With `shuffleSeed` not 0, message i
// keeps its key "i" but the items are stored in a shuffled order.
void WriteMailbox(const std::string& path, int count,
                  const std::function<mail::cTR3Message(int)>& make, bool compress,
                  const std::string& password, uint64_t shuffleSeed = 0);

}  // namespace sample
