#include <sys/time.h>
#include <time.h>

#include "platform/DateTime.h"

namespace platform {

namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

// The zone's offset from UTC at `seconds`. The offset can only change from
// one second to the next or when the zone is set anew (tzset), and a
// conversion asks for the time hundreds of thousands of times a second
// (every message record starts out dated now), so each thread looks the
// zone up once per second and whenever the zone's names or its standard
// offset have changed.
long LocalOffsetSeconds(time_t seconds) {
  struct Zone {
    time_t second = -1;
    const char* name = nullptr;
    long standardOffset = 0;
    long offset = 0;
  };
  thread_local Zone last;
  if (seconds != last.second || tzname[0] != last.name || timezone != last.standardOffset) {
    tm local{};
    ::localtime_r(&seconds, &local);
    last = {seconds, tzname[0], timezone, local.tm_gmtoff};
  }
  return last.offset;
}

}  // namespace

TDateTime Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Local wall time as seconds since the epoch, without the zone offset.
  const double localSeconds = static_cast<double>(now.tv_sec) +
                              static_cast<double>(LocalOffsetSeconds(now.tv_sec)) +
                              static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
  return kUnixEpochDays + localSeconds / 86400.0;
}

uint32_t UtcTimeOfDayMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t msToday = (static_cast<int64_t>(now.tv_sec) % 86400) * 1000 + now.tv_nsec / 1000000;
  return static_cast<uint32_t>(msToday);
}

}  // namespace platform
