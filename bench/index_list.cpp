// Building a mailbox index: decimal keys "0", "1", "2", ... inserted in count
// order, which lands them all over the sorted list. The paged index list runs
// against a contiguous vector with the same binary search and insertion (one
// block move of every later entry) and against std::map with the same
// comparison, all on the same keys.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Collation.h"
#include "qdb/blocks/IndexList.h"

namespace {

std::string_view DecimalKey(int64_t n, char (&buffer)[24]) {
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
  return {buffer, static_cast<size_t>(end - buffer)};
}

// Every neighbour pair must be in ascending order, or the figures mean nothing.
bool InOrder(const qdb::TIndexList& list) {
  for (int32_t i = 1; i < list.Count(); ++i) {
    if (platform::CompareKeys(list.Strings(i - 1), list.Strings(i), false) >= 0) return false;
  }
  return true;
}

void BM_IndexList(benchmark::State& state) {
  const int64_t keys = state.range(0);
  for (auto _ : state) {
    qdb::TIndexList list;
    list.SetSorted(true);
    char buffer[24];
    for (int64_t n = 0; n < keys; ++n)
      list.Add(DecimalKey(n, buffer), std::make_unique<qdb::TIndex>());
    benchmark::DoNotOptimize(list.Count());
    state.PauseTiming();
    if (list.Count() != keys || !InOrder(list)) state.SkipWithError("list out of order");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * keys);
}

// The contiguous peer: entry pointers in one vector, found with the same
// binary search and inserted with one block move of every later pointer.
struct VectorEntry {
  std::string key;
  qdb::TIndex index;
};

void BM_Vector(benchmark::State& state) {
  const int64_t keys = state.range(0);
  for (auto _ : state) {
    std::vector<std::unique_ptr<VectorEntry>> owned;
    std::vector<VectorEntry*> list;
    char buffer[24];
    for (int64_t n = 0; n < keys; ++n) {
      const std::string_view key = DecimalKey(n, buffer);
      int64_t lo = 0;
      int64_t hi = static_cast<int64_t>(list.size()) - 1;
      bool found = false;
      while (lo <= hi) {
        const int64_t mid = (lo + hi) >> 1;
        const int c = platform::CompareKeys(list[mid]->key, key, false);
        if (c < 0) {
          lo = mid + 1;
        } else {
          hi = mid - 1;
          if (c == 0) {
            found = true;
            lo = mid;
          }
        }
      }
      if (found) continue;
      owned.push_back(std::make_unique<VectorEntry>(VectorEntry{std::string(key), {}}));
      list.insert(list.begin() + lo, owned.back().get());
    }
    if (static_cast<int64_t>(list.size()) != keys) state.SkipWithError("keys lost");
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * keys);
}

struct KeyLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return platform::CompareKeys(a, b, false) < 0;
  }
};

void BM_Map(benchmark::State& state) {
  const int64_t keys = state.range(0);
  for (auto _ : state) {
    std::map<std::string, qdb::TIndex, KeyLess> map;
    char buffer[24];
    for (int64_t n = 0; n < keys; ++n) map.try_emplace(std::string(DecimalKey(n, buffer)));
    if (static_cast<int64_t>(map.size()) != keys) state.SkipWithError("keys lost");
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * keys);
}

}  // namespace

BENCHMARK(BM_IndexList)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vector)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
