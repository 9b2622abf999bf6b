#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/ConsoleUi.h"

namespace {

// Reads back through the handle that was written, so pending output is flushed and the position
// rewound first.
std::string ContentsOf(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  while (const size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
  return text;
}

TEST(ConsoleUi, TheProgressLineIsRedrawnAboutThirtyTimesASecondAtMost) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  constexpr int kMessages = 200000;
  const auto start = std::chrono::steady_clock::now();
  {
    cli::ConsoleOptions options;
    options.showProgress = true;
    cli::ConsoleUi ui(options, out, err);
    ui.SetProgressMailbox("Inbox.trm", kMessages, 0);
    for (int i = 1; i <= kMessages; ++i) {
      ui.SetProgressMessage(i, std::to_string(i) + " of 200000 messages");
    }
    ui.CloseProgress();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const std::string text = ContentsOf(err);
  const auto redraws = std::count(text.begin(), text.end(), '\r');
  // The empty bar and the full one are always drawn; in between, one per 33 ms.
  EXPECT_LE(redraws,
            2 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 33);
  EXPECT_GE(redraws, 2);
  EXPECT_NE(text.find("[" + std::string(30, '.') + "] 0 of 200000 messages"), std::string::npos);
  EXPECT_NE(text.find("[" + std::string(30, '#') + "] 200000 of 200000 messages\n"),
            std::string::npos);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace

// Each mailbox's line starts with its own name and count: empty for a new
// one, where the earlier runs left it for one continued, and the bar stands
// where its text says. (Only the edges: the lines between may be skipped.)
TEST(ConsoleUi, EachMailboxStartsItsOwnBar) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  {
    cli::ConsoleOptions options;
    options.showProgress = true;
    cli::ConsoleUi ui(options, out, err);
    ui.SetProgressMailbox("Inbox.trm", 2, 0);
    ui.SetProgressMessage(2, "2 of 2 messages");
    ui.SetProgressMailbox("Sent.trm", 4, 3);
    ui.SetProgressMessage(4, "4 of 4 messages");
    ui.CloseProgress();
  }
  const std::string dots(30, '.');
  const std::string hashes(30, '#');
  EXPECT_EQ(ContentsOf(err),
            "Processing mailbox Inbox.trm\n"
            "\r[" +
                dots +
                "] 0 of 2 messages"
                "\r[" +
                hashes +
                "] 2 of 2 messages\n"
                "Processing mailbox Sent.trm\n"
                "\r[" +
                hashes.substr(8) + dots.substr(22) +
                "] 3 of 4 messages"
                "\r[" +
                hashes + "] 4 of 4 messages\n");
  std::fclose(out);
  std::fclose(err);
}
