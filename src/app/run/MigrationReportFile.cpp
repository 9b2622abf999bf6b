#include "app/run/MigrationReportFile.h"

#include <chrono>
#include <cstdio>

#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"

namespace app {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// An earlier file beyond this is not read into memory: it is not one that
// runs wrote, or it has grown past what anyone reads.
constexpr int64_t kMaxReportFileBytes = 64 << 20;

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

std::string ConvertedParts(const RunRequest& request) {
  std::string parts;
  const auto add = [&parts](bool selected, const char* name) {
    if (selected) parts += (parts.empty() ? "" : ", ") + std::string(name);
  };
  add(request.convertMail, "mail");
  add(request.convertAddressBook, "address book");
  add(request.convertSignatures, "signatures");
  return parts.empty() ? "nothing" : parts;
}

}  // namespace

std::string MigrationReportPath(const std::string& destFolder) {
  return platform::AddTrailingSlash(destFolder) + kMigrationReportName;
}

std::string ReportTimeNow() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return text;
}

std::vector<std::string> MigrationReportSection(const RunRequest& request,
                                                const mail::RunReport& report,
                                                const std::string& when,
                                                const std::string& ending) {
  std::vector<std::string> lines;
  lines.push_back("==== Migration run of " + when + " ====");
  lines.push_back(std::string("Program version: ") + VI36_VERSION);
  lines.push_back("Front end: " + request.frontEnd);
  lines.push_back("Source: " + request.sourceFolder);
  lines.push_back("Destination: " + request.destFolder);
  lines.push_back("Converted: " + ConvertedParts(request));
  lines.push_back("Restart from the first message: " + YesNo(request.mailboxes.restart));
  lines.push_back("Keep password protection: " + YesNo(request.mailboxes.keepProtection));
  lines.push_back("Mailboxes read back after writing: " + YesNo(request.mailboxes.checkWritten));
  for (const auto& drive : request.drives) {
    lines.push_back(std::string("Drive ") + drive.letter + ": is " + drive.folder);
  }
  for (std::string& line : mail::ReportLines(report, true)) lines.push_back(std::move(line));
  lines.push_back(ending);
  return lines;
}

std::string AppendMigrationReport(const std::string& path, const std::vector<std::string>& section,
                                  platform::Env& env) {
  std::string contents;
  platform::OsFile file;
  if (env.Open(file, path, platform::OpenMode::ReadOnly) == 0) {
    const int64_t size = file.Size();
    if (size < 0) return "its size cannot be read";
    if (size > kMaxReportFileBytes) return "it is larger than 64 MiB";
    file.Close();
    if (!platform::ReadWholeFile(path, contents, env)) return "it cannot be read";
  } else if (platform::FileExists(path)) {
    return "it cannot be read";
  }
  if (contents.empty()) {
    contents = kByteOrderMark;
  } else if (!contents.ends_with(kLineEnd)) {
    contents += kLineEnd;  // an edited file's last line stays a line of its own
  }
  // Sections are apart by an empty line.
  if (contents.size() > kByteOrderMark.size()) contents += kLineEnd;
  for (const std::string& line : section) {
    contents += line;
    contents += kLineEnd;
  }
  const int error = platform::WriteFileAtomically(path, contents, env);
  return error == 0 ? std::string() : platform::OsErrorText(error);
}

}  // namespace app
