#include "platform/DateTime.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

namespace {

// Days from 1601-01-01, where FILETIME counts from, to 1899-12-30.
constexpr double kFileTimeEpochDays = 109205.0;
constexpr double kTicksPerDay = 864000000000.0;  // 100-nanosecond ticks

}  // namespace

TDateTime Now() {
  // The local wall time read as if it were UTC, so the count carries no zone offset.
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  FILETIME ticks;
  ::SystemTimeToFileTime(&local, &ticks);
  const uint64_t count = (static_cast<uint64_t>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime;
  return static_cast<double>(count) / kTicksPerDay - kFileTimeEpochDays;
}

uint32_t UtcTimeOfDayMilliseconds() {
  SYSTEMTIME utc;
  ::GetSystemTime(&utc);
  return ((static_cast<uint32_t>(utc.wHour) * 60 + utc.wMinute) * 60 + utc.wSecond) * 1000 +
         utc.wMilliseconds;
}

}  // namespace platform
