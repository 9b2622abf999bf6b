#include "support/MailboxContents.h"

#include <cctype>
#include <sstream>

#include "platform/FolderText.h"
#include "support/TempFolder.h"

namespace testing_support {

std::string MaskBoundaries(std::string_view payload) {
  constexpr std::string_view kBoundary = "!TR36_xMailBoundary";
  std::string masked;
  size_t at = 0;
  for (size_t found; (found = payload.find(kBoundary, at)) != std::string_view::npos;) {
    // The stamp's digits and underscores become one "#": a boundary followed by 12_34-- ends up
    // followed by #--.
    masked.append(payload.substr(at, found - at)).append(kBoundary).append("#");
    at = found + kBoundary.size();
    while (at < payload.size() &&
           (std::isdigit(static_cast<unsigned char>(payload[at])) != 0 || payload[at] == '_')) {
      ++at;
    }
  }
  masked.append(payload.substr(at));
  return masked;
}

std::map<std::string, std::string> DescribeDestination(
    const std::string& folder,
    const std::function<std::string(const std::string&)>& describeMailbox,
    const std::function<std::string(const std::string&)>& describeOther) {
  std::map<std::string, std::string> files;
  std::istringstream listing(ListTree(folder));
  for (std::string name; std::getline(listing, name);) {
    const std::string path = folder + NativePath(name);
    // Every run adds its own section, with its time, to the report file.
    if (name == "Migration report.txt") continue;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".kmx") {
      files[name] = describeMailbox(path);
    } else if (name == "Mailboxes.txt") {
      // The run writes the folder in the platform's own form ("\\" on Windows).
      files[name] = platform::ReplaceAll(
          platform::ReplaceAll(ReadFile(path), NativePath(folder), "DEST/"), folder, "DEST/");
    } else {
      files[name] = describeOther(ReadFile(path));
    }
  }
  return files;
}

}  // namespace testing_support
