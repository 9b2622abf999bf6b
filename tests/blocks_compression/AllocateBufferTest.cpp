/*
 * Exercises AllocateBuffer with an allocation step the tests control, so that a shortage of memory
 * can be staged without causing one. StagedMemory notes the sizes asked for and refuses those
 * above its limit, and the tests compare the granted size with the sequence of requests. The last
 * test leaves the step out and writes to the memory it is given.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "qdb/blocks/AllocateBuffer.h"

namespace qdb {
namespace {

// An allocation step that records every request and fails those above a limit.
struct StagedMemory {
  int32_t available;
  std::vector<int32_t> requests;
  BufferAllocation Step() {
    // The step captures this, so the StagedMemory must outlive it. The limit applies to each
    // request alone; earlier grants do not reduce it.
    return [this](int32_t size) {
      requests.push_back(size);
      if (size > available) throw std::bad_alloc();
      return std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    };
  }
};

TEST(AllocateBuffer, ClampsTheRequest) {
  // The last request, 2 to the power 40, has 32 zero low bits: narrowed before clamping, it would
  // be granted 1024 instead of 524288.
  const struct {
    int64_t requested;
    int32_t granted;
  } cases[] = {{-5, 1024},       {0, 1024},         {1023, 1024},
               {1024, 1024},     {5000, 5000},      {524288, 524288},
               {524289, 524288}, {1 << 20, 524288}, {int64_t{1} << 40, 524288}};
  for (const auto& c : cases) {
    StagedMemory memory{1 << 30, {}};
    std::unique_ptr<uint8_t[]> buffer;
    EXPECT_EQ(AllocateBuffer(buffer, c.requested, memory.Step()), c.granted) << c.requested;
    EXPECT_EQ(memory.requests, std::vector<int32_t>{c.granted}) << c.requested;
    EXPECT_NE(buffer, nullptr);
  }
}

TEST(AllocateBuffer, HalvesWhileMemoryIsExhausted) {
  StagedMemory memory{100000, {}};
  std::unique_ptr<uint8_t[]> buffer;
  EXPECT_EQ(AllocateBuffer(buffer, 1 << 20, memory.Step()), 65536);
  // The request of 1048576 is clamped before the first try, and 65536 is the first half that fits
  // in 100000.
  EXPECT_EQ(memory.requests, (std::vector<int32_t>{524288, 262144, 131072, 65536}));

  // Below the lower clamp when memory is that short; odd sizes halve downwards.
  StagedMemory tight{300, {}};
  EXPECT_EQ(AllocateBuffer(buffer, 1500, tight.Step()), 187);
  EXPECT_EQ(tight.requests, (std::vector<int32_t>{1500, 750, 375, 187}));
}

TEST(AllocateBuffer, GivesUpOnlyWhenNotEvenOneByteIsLeft) {
  StagedMemory none{0, {}};
  std::unique_ptr<uint8_t[]> buffer;
  EXPECT_THROW(AllocateBuffer(buffer, 1024, none.Step()), std::bad_alloc);
  EXPECT_EQ(none.requests.size(), 11u);  // 1024 down to 1, then no more
  EXPECT_EQ(none.requests.back(), 1);
}

// Only std::bad_alloc leads to a smaller try; another exception must leave at once, hence the
// single call.
TEST(AllocateBuffer, PassesOtherFailuresOn) {
  int calls = 0;
  std::unique_ptr<uint8_t[]> buffer;
  EXPECT_THROW(AllocateBuffer(buffer, 4096,
                              [&](int32_t) -> std::unique_ptr<uint8_t[]> {
                                ++calls;
                                throw std::runtime_error("device gone");
                              }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
}

TEST(AllocateBuffer, GrantsWritableMemoryOfTheGrantedSize) {
  std::unique_ptr<uint8_t[]> buffer;
  const int32_t size = AllocateBuffer(buffer, 300000);
  ASSERT_EQ(size, 300000);
  std::memset(buffer.get(), 0x5A, static_cast<size_t>(size));
  EXPECT_EQ(buffer[size - 1], 0x5A);
}

}  // namespace
}  // namespace qdb
