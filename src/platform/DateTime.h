// Date-time values: days since 1899-12-30 as a 64-bit float, the fraction
// being the time of day. Stored in payloads as 8-byte little-endian doubles.
#pragma once

#include <cstdint>

namespace platform {

using TDateTime = double;

// The current local date and time.
TDateTime Now();

// Milliseconds since midnight UTC, 0 to 86,399,999.
uint32_t UtcTimeOfDayMilliseconds();

}  // namespace platform
