// The installation the migration benchmarks convert: one mailbox of
// `messages` messages of about 4.5 KB of body text, every fifth naming
// attachment files. Written once per benchmark process, below `root`, and
// flushed to the disk before it is returned, so that the kernel's writeback
// of the new installation cannot fall into the timed runs.
#pragma once

#include <unistd.h>

#include <filesystem>

#include "SampleWriter.h"

namespace bench {

// `shuffled` stores the items in an order unrelated to their keys, as real
// mailboxes do; `bodyBytes` other than the default gives smaller messages.
inline std::filesystem::path WriteLargeInstallation(const std::filesystem::path& root, int messages,
                                                    bool shuffled = false, size_t bodyBytes = 4550,
                                                    const char* name = "tr35") {
  const std::filesystem::path path = root / name;
  sample::SampleOptions options;
  options.messages = messages;
  options.mailboxes = 1;
  options.attachments = true;
  options.shuffled = shuffled;
  options.bodyBytes = bodyBytes;  // 4550: a main mailbox of about 500 MB at 100,000 messages
  sample::WriteInstallation(path.string(), options);
  ::sync();
  return path;
}

}  // namespace bench
