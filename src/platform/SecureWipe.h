// Wiping secrets: overwrites memory with zeros in a way the compiler may not
// drop as a dead store, for buffers that held passwords, digests or keys.
// Safe from any thread on memory the caller owns.
#pragma once

#include <cstddef>

namespace platform {

// Sets `size` bytes at `data` to zero, even when the memory is never read
// again. `data` may be null only when `size` is 0.
void SecureWipe(void* data, std::size_t size) noexcept;

}  // namespace platform
