// The text of a failure caught in a pass over many mailboxes, which goes on
// to the next mailbox after it.
#pragma once

#include <exception>
#include <string>

namespace app {

// What `error` says; "Out of memory" and "Unknown error" for those without words.
std::string ErrorMessageOf(const std::exception_ptr& error);

}  // namespace app
