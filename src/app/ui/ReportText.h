// The report of a run as one text: the details of the window's closing box.
// The lines are those the command line prints, with the attachment paths.
// A pure function.
#pragma once

#include <string>

#include "mail/RunReport.h"

namespace app::ui {

// The lines of `mail::ReportLines` with paths, each ended by a line feed.
std::string ReportText(const mail::RunReport& report);

}  // namespace app::ui
