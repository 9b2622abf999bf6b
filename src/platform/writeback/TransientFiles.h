// Files that must not outlive the program: named working files and
// replacement files that are not yet in place. They are noted here while
// they exist, so that a program stopped by the user (Ctrl+C, SIGINT,
// SIGTERM) deletes them on its way out; a closed pipe is made an ordinary
// write error instead of a silent end.
//
// Noting and forgetting are done by the platform's file routines themselves
// (creating, deleting and renaming); programs only call
// `EndCleanlyOnInterrupt` once at their start. The list has a fixed number
// of places and is read by the signal handler, so it never allocates.
#pragma once

#include <string>

namespace platform {

// Deletes the noted files when the program is interrupted, then ends it as
// the interruption would have; ignores SIGPIPE (POSIX), so that writing to a
// closed pipe fails with an error the program reports.
void EndCleanlyOnInterrupt();

// Notes a named file to be deleted on interruption; a path too long for a
// place, or a full list, is not noted.
void NoteTransientFile(const std::string& path) noexcept;
// Forgets a file (deleted, or renamed into its final place).
void ForgetTransientFile(const std::string& path) noexcept;
// Deletes every noted file; for the interruption handlers, async-signal-safe.
void DeleteTransientFiles() noexcept;

}  // namespace platform
