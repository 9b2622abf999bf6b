#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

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

// The local wall time of `when` in days since 1899-12-30.
double LocalDays(std::time_t when) {
  const std::tm local = *std::localtime(&when);
  const int64_t localSeconds =
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // Whole days: 1970-01-01 is day 25569.
  return 25569.0 + static_cast<double>(localSeconds) / 86400.0;
}

TEST(DateTime, NowCountsLocalDaysSince18991230) {
  const std::time_t before = std::time(nullptr);
  const double now = platform::Now();
  EXPECT_NEAR(now, LocalDays(before), 5.0 / 86400.0);
}

#ifndef _WIN32
// The zone in force is the one Now() counts in, also when it is set anew
// within the same second (the offset is looked up once per second).
TEST(DateTime, NowFollowsTheZoneSetInTheProcess) {
  const char* saved = std::getenv("TZ");
  const std::string original = saved != nullptr ? saved : "";
  // POSIX zone texts need no zone database; the last two share a name and
  // differ only in their offsets.
  for (const char* zone : {"UTC0", "ABC-3", "XYZ+5:30", "ABC+5", "ABC-3"}) {
    SCOPED_TRACE(zone);
    ::setenv("TZ", zone, 1);
    ::tzset();
    const std::time_t before = std::time(nullptr);
    EXPECT_NEAR(platform::Now(), LocalDays(before), 5.0 / 86400.0);
  }
  if (saved != nullptr) {
    ::setenv("TZ", original.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}
#endif

TEST(DateTime, UtcTimeOfDayIsWithinADay) {
  const std::time_t before = std::time(nullptr);
  const uint32_t ms = platform::UtcTimeOfDayMilliseconds();
  EXPECT_LT(ms, 86400000u);
  const int64_t expected = static_cast<int64_t>(before % 86400) * 1000;
  const int64_t difference = static_cast<int64_t>(ms) - expected;
  EXPECT_TRUE((difference >= -1000 && difference <= 5000) || difference < -86000000) << difference;
}

}  // namespace
