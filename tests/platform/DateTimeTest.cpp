#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/DateTime.h"

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

TEST(DateTime, NowCountsLocalDaysSince18991230) {
  const std::time_t before = std::time(nullptr);
  const double now = platform::Now();
  const std::tm local = *std::localtime(&before);
  const int64_t localSeconds =
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // Whole days: 1970-01-01 is day 25569.
  const double expectedDays = 25569.0 + static_cast<double>(localSeconds) / 86400.0;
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
