// Converted mail compared across runs: a converted message's boundaries
// carry the time of day it was converted, so two runs differ there only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace testing_support {

// A payload with its message boundaries' time stamps masked.
std::string MaskBoundaries(std::string_view payload);

// Every file below `folder` by its name there: mailboxes (".kmx") as
// `describeMailbox` gives them, "Mailboxes.txt" with the folder's own path
// taken out, other files as `describeOther` gives their bytes. The report
// file that every run adds to is left out.
std::map<std::string, std::string> DescribeDestination(
    const std::string& folder,
    const std::function<std::string(const std::string&)>& describeMailbox,
    const std::function<std::string(const std::string&)>& describeOther);

}  // namespace testing_support
