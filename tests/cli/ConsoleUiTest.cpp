/*
 * Drives the console progress display through 200000 messages in a tight loop and checks, by the
 * carriage returns captured in a temporary file, that redraws follow elapsed time and not the
 * number of messages.
 */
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
    ui.SetProgressMailbox("Inbox.trm", kMessages);
    for (int i = 0; i < kMessages; ++i) {
      ui.SetProgressMessage(i, std::to_string(i + 1) + " of 200000 messages");
    }
    ui.CloseProgress();
  }
  // Taken after the inner block has destroyed the display, so the time covers every draw. A slower
  // run raises the limit with it: 330 ms allow 2 + 10 = 12 redraws.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const std::string text = ContentsOf(err);
  const auto redraws = std::count(text.begin(), text.end(), '\r');
  // The first and the last message are always drawn; in between, one per 33 ms.
  EXPECT_LE(redraws,
            2 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 33);
  EXPECT_GE(redraws, 2);
  EXPECT_NE(text.find("] 1 of 200000 messages"), std::string::npos);
  EXPECT_NE(text.find("] 200000 of 200000 messages\n"), std::string::npos);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
