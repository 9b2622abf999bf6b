// Work buffers for the database's bulk transfers: the buffered file stream and
// the copying of sections while a file is unpacked or packed.
//
// `AllocateBuffer` grants a buffer between 1024 and 524288 bytes and, when
// memory is short, settles for less rather than failing. The caller owns the
// buffer it returns. Stateless and safe to call from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace qdb {

inline constexpr int32_t kMinBufferSize = 1024;
inline constexpr int32_t kMaxBufferSize = 524288;

// One allocation attempt of `size` bytes (size >= 1). Raises std::bad_alloc
// when memory is exhausted; any other exception ends the allocation.
using BufferAllocation = std::function<std::unique_ptr<uint8_t[]>(int32_t size)>;

// Obtains a buffer for `requested` bytes, clamped to kMinBufferSize ..
// kMaxBufferSize, halving the request while memory is exhausted. Returns the
// granted size; `buffer` holds the (uninitialised) bytes. The granted size may
// end below kMinBufferSize; std::bad_alloc passes on only when not even one
// byte can be obtained.
int32_t AllocateBuffer(std::unique_ptr<uint8_t[]>& buffer, int64_t requested);

// The same with the allocation step replaced, so that exhaustion can be staged.
int32_t AllocateBuffer(std::unique_ptr<uint8_t[]>& buffer, int64_t requested,
                       const BufferAllocation& allocate);

}  // namespace qdb
