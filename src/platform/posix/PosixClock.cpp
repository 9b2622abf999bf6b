#include <sys/time.h>
#include <time.h>

#include "platform/DateTime.h"

namespace platform {

namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

}  // namespace

TDateTime Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // Local wall time as seconds since the epoch, without the zone offset.
  const double localSeconds = static_cast<double>(now.tv_sec) +
                              static_cast<double>(local.tm_gmtoff) +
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
