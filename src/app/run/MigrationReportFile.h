// "Migration report.txt" at the destination's root: every run that writes
// adds a section to it, so what each run did can be read after the window
// closed or the terminal scrolled away. UTF-8 with a byte-order mark and
// CR LF line ends, so that editors on either system show it alike.
#pragma once

#include <string>
#include <vector>

#include "app/run/MigrationRun.h"
#include "mail/RunReport.h"
#include "platform/Env.h"

namespace app {

inline constexpr const char* kMigrationReportName = "Migration report.txt";

// The file's path for the destination folder `destFolder`.
std::string MigrationReportPath(const std::string& destFolder);

// The section of one run, lines without line ends: when (`when`), the
// program's version, the front end, the folders and options of `request`,
// the report's lines (those the command line prints with paths, which the
// window's details show) and `ending`, the run's last words.
std::vector<std::string> MigrationReportSection(const RunRequest& request,
                                                const mail::RunReport& report,
                                                const std::string& when, const std::string& ending);

// Adds `section` to the file at `path`, or creates it. The whole file is
// written anew and replaces the old one in one step, so a failure or a kill
// leaves the sections before as they were. Empty, or why it failed. The
// file is read and written through `env`.
std::string AppendMigrationReport(const std::string& path, const std::vector<std::string>& section,
                                  platform::Env& env = platform::Env::Default());

// Now, as the section's heading gives it: "2027-01-04 11:45:07 UTC".
std::string ReportTimeNow();

}  // namespace app
