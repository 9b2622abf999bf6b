/*
 * Clamps the requested size, then tries ever smaller allocations until one succeeds.
 */
#include "qdb/blocks/AllocateBuffer.h"

#include <new>

namespace qdb {

namespace {

std::unique_ptr<uint8_t[]> AllocateFromHeap(int32_t size) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(size)]);
}

}  // namespace

int32_t AllocateBuffer(std::unique_ptr<uint8_t[]>& buffer, int64_t requested) {
  return AllocateBuffer(buffer, requested, AllocateFromHeap);
}

int32_t AllocateBuffer(std::unique_ptr<uint8_t[]>& buffer, int64_t requested,
                       const BufferAllocation& allocate) {
  int32_t size = kMaxBufferSize;
  // Zero and negative requests also land here and get 1024 bytes; 1000000 keeps the preset 524288.
  if (requested < kMinBufferSize) {
    size = kMinBufferSize;
  } else if (requested < kMaxBufferSize) {
    size = static_cast<int32_t>(requested);
  }
  for (;;) {
    try {
      buffer = allocate(size);
      // A null result counts as exhaustion, so it takes the same halving path: 1024, 512, 256 and
      // so on.
      if (buffer == nullptr) throw std::bad_alloc();
      return size;
    } catch (const std::bad_alloc&) {
      // A buffer of nothing would serve no caller, so the halving stops at one byte.
      if (size <= 1) throw;
      size /= 2;
    }
  }
}

}  // namespace qdb
