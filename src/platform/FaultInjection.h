// A switch for tests that makes one future write fail as a full disk (or any
// other error) would, so that the code above the platform layer can be shown
// to survive a failure at every single write. Nothing outside tests arms it.
//
// Counted as writes: OsFile::Write, OsFile::CopyFrom, OsFile::Sync and
// OsFile::Truncate. The counter is process-wide and not thread-safe; tests
// that arm it must not run writes on other threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Makes the `nth` write from now (1 = the next one) fail with the negated
// error number `error`; the writes after it succeed again. 0 disarms.
void InjectWriteFault(int64_t nth, int error);

// Writes seen since the last InjectWriteFault call, counted whether armed or not.
int64_t WritesSinceInjection();

// True once the armed fault has fired.
bool InjectedFaultFired();

// Runs `action` once, right after the next OsFile::Open of exactly `path`
// succeeds: another program acting between that open and what follows it.
// An empty action disarms.
void InjectAfterOpen(const std::string& path, std::function<void()> action);

// For the OsFile implementations: runs the action armed for `path`, if any.
void RunInjectedAfterOpen(const std::string& path);

// For the OsFile implementations: counts one write and returns the staged
// error when it is the one chosen to fail, else 0.
int CountWriteForFault();

}  // namespace platform
