/*
 * Joins a run's report lines into one string, empty without lines.
 */
#include "app/ui/ReportText.h"

namespace app::ui {

std::string ReportText(const mail::RunReport& report) {
  std::string text;
  for (const std::string& line : mail::ReportLines(report, true)) {
    text += line;
    // Line feed only: MessageDialog puts the carriage return before it.
    text += '\n';
  }
  return text;
}

}  // namespace app::ui
