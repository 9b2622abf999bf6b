#include <gtest/gtest.h>

#include <ctime>

#include "platform/DateTime.h"

namespace {

TEST(DateTime, NowCountsLocalDaysSince18991230) {
  const std::time_t before = std::time(nullptr);
  const double now = platform::Now();
  std::tm local{};
  localtime_r(&before, &local);
  // Whole days: 1970-01-01 is day 25569.
  const double expectedDays = 25569.0 + static_cast<double>(before + local.tm_gmtoff) / 86400.0;
  EXPECT_NEAR(now, expectedDays, 5.0 / 86400.0);
}

TEST(DateTime, UtcTimeOfDayIsWithinADay) {
  const std::time_t before = std::time(nullptr);
  const uint32_t ms = platform::UtcTimeOfDayMilliseconds();
  EXPECT_LT(ms, 86400000u);
  const int64_t expected = static_cast<int64_t>(before % 86400) * 1000;
  const int64_t difference = static_cast<int64_t>(ms) - expected;
  EXPECT_TRUE((difference >= -1000 && difference <= 5000) || difference < -86000000) << difference;
}

}  // namespace
