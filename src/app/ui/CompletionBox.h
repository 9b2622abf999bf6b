// The box that ends a run in the windows: caption "Done", the run's closing
// text ("Migration completed!") and its report as the details, with an icon
// and a first line that say how the run went. The command line states the
// same facts in its report. A pure function.
#pragma once

#include <string>

#include "app/ui/WindowViews.h"
#include "mail/RunReport.h"

namespace app::ui {

// `closingText` is the run's ("Migration completed!", "Migration stopped.");
// `mailAsked`: the run was to convert mail. Above the closing text:
// - "No mail was converted: <why>", error icon: mail was asked for, the run
//   was not stopped, and no mailbox was converted, continued or found
//   converted by an earlier run;
// - "Not everything was converted: <what failed>", warning icon: a mailbox
//   or another step failed;
// - "Nothing new to convert: ...", information icon: every mailbox had been
//   converted by an earlier run;
// - nothing, information icon, otherwise.
MessageBoxRequest CompletionBox(const std::string& closingText, const mail::RunReport& report,
                                bool mailAsked);

}  // namespace app::ui
