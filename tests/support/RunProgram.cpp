/*
 * Runs a child process with its standard streams tied to files in a temporary folder, and returns
 * its exit status and output. RunProgram and RunProgramWithin both lead to Run, which exists once
 * for Windows and once for POSIX and differs between them in how a failed start shows: an
 * exception on Windows, exit status 126 or 127 on POSIX. Input is written in full before the start
 * and output is read after the end, so no pipe can fill up and block either side.
 */
#include "support/RunProgram.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/TempFolder.h"

namespace testing_support {

#ifdef _WIN32

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled where they precede a quote.
std::string QuoteArgument(const std::string& argument) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only in front of a quote. One backslash and a quote become
    // three backslashes and the quote: the first two read back as one, the third escapes the
    // quote. Before other characters they stay as they are.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes stand before the closing quote, so they are doubled; otherwise a folder
  // path ending in one would escape that quote and run into the next argument.
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// The TRUE marks the handle inheritable, without which the child could not use it. A failure comes
// back as INVALID_HANDLE_VALUE, and the caller closes the handle.
HANDLE InheritableFile(const std::string& path, bool forWriting) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileA(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ,
                       &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The child's output is text: read back as a text file is on Windows, CR LF as LF.
std::string ReadText(const std::string& path) {
  std::string text = ReadFile(path);
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only in front of LF; a lone CR stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

// Children inherit every handle that is inheritable when they start, and the C
// runtime opens its files inheritable. Files are opened and children started
// under one lock, so that no child started from another thread holds this
// one's files (its input open for writing would keep its own child from
// reading it).
std::mutex& InheritanceLock() {
  static std::mutex lock;
  return lock;
}

ProgramResult Run(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input, const std::string& workingFolder, DWORD limit) {
  TempFolder temp;
  const std::string inPath = temp / "in";
  const std::string outPath = temp / "out";
  const std::string errPath = temp / "err";
  // Held from writing the input until this process has closed its own copies of the three handles.
  std::unique_lock<std::mutex> startLock(InheritanceLock());
  WriteFile(inPath, input);
  std::string executable = program;
  // CreateProcess adds no extension to a program passed as its first parameter, so it is added
  // here.
  if (executable.size() < 4 || executable.compare(executable.size() - 4, 4, ".exe") != 0) {
    executable += ".exe";
  }
  std::string commandLine = QuoteArgument(executable);
  for (const auto& argument : arguments) commandLine += " " + QuoteArgument(argument);

  const HANDLE in = InheritableFile(inPath, false);
  const HANDLE out = InheritableFile(outPath, true);
  const HANDLE err = InheritableFile(errPath, true);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    for (const HANDLE handle : {in, out, err}) {
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    throw std::runtime_error("cannot open the standard files of " + executable + " (error " +
                             std::to_string(error) + ")");
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // Under Wine a start has been seen to fail once while the prefix was still
  // settling; a few tries tell that apart from a program that cannot start.
  BOOL started = FALSE;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) ::Sleep(500);
    started = ::CreateProcessA(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(),
                               &startup, &process);
    // Kept at once, because the CloseHandle calls below may change the last error before it is
    // reported.
    if (!started) error = ::GetLastError();
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  // Released before the wait, so that other threads can start their children while this one runs.
  startLock.unlock();
  if (!started) {
    throw std::runtime_error("cannot start " + executable + " (error " + std::to_string(error) +
                             ")");
  }
  ProgramResult result;
  // With INFINITE this cannot time out. After TerminateProcess, which does not wait for the end,
  // the second wait makes sure that the child is gone before its status and files are read.
  if (::WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    result.timedOut = true;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  result.exitStatus = static_cast<int>(status);
  // Reading opens files too, and a child started meanwhile by another thread could inherit them.
  const std::lock_guard<std::mutex> reading(InheritanceLock());
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const std::string& workingFolder) {
  return Run(program, arguments, input, workingFolder, INFINITE);
}

ProgramResult RunProgramWithin(int seconds, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& input) {
  // The wait takes milliseconds: 5 seconds become 5000.
  return Run(program, arguments, input, "", static_cast<DWORD>(seconds) * 1000);
}

#else

namespace {

// `seconds` < 0: no limit.
ProgramResult Run(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input, const std::string& workingFolder, int seconds) {
  TempFolder temp;
  const std::string inPath = temp / "in";
  const std::string outPath = temp / "out";
  const std::string errPath = temp / "err";
  WriteFile(inPath, input);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Opened before chdir, so that the paths mean the same folder as in the parent.
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // A relative `program` is looked up after this change, from `workingFolder`. The child leaves
    // through _exit, which does not flush output buffers copied from the parent or run its exit
    // handlers.
    if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // execv needs the closing null pointer. It returns only on failure, and the child then ends
    // with 127.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProgramResult result;
  int status = 0;
  if (seconds < 0) {
    ::waitpid(child, &status, 0);
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // WNOHANG gives 0 while the child runs. Asking before looking at the clock means that a child
    // found finished is not counted as timed out, even after the deadline.
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        result.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // A child ended by a signal has no exit code, so it gets 128 plus the signal number, as in a
  // shell: SIGKILL, which is 9, gives 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const std::string& workingFolder) {
  return Run(program, arguments, input, workingFolder, -1);
}

ProgramResult RunProgramWithin(int seconds, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& input) {
  return Run(program, arguments, input, "", seconds);
}

#endif  // _WIN32

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  // setenv with an empty value would leave the variable set but empty, so removal needs its own
  // call here; _putenv_s removes it by itself.
  if (value.empty()) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value.c_str(), 1);
  }
#endif
}

}  // namespace testing_support
