// The installation the migration benchmarks convert: one mailbox of
// `messages` messages of about 4 KB of body text, every fifth naming
// attachment files. Written once per benchmark process, below `root`.
#pragma once

#include <filesystem>

#include "SampleWriter.h"

namespace bench {

inline std::filesystem::path WriteLargeInstallation(const std::filesystem::path& root,
                                                    int messages) {
  const std::filesystem::path path = root / "tr35";
  sample::SampleOptions options;
  options.messages = messages;
  options.mailboxes = 1;
  options.attachments = true;
  options.bodyBytes = 4000;
  sample::WriteInstallation(path.string(), options);
  return path;
}

}  // namespace bench
