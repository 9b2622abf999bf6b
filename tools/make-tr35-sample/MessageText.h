// Plain-text mail made up from a vocabulary by a seeded generator, so that
// samples and benchmark inputs are the same on every run and do not repeat
// themselves the way a copied paragraph would.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sample {

class MessageText {
 public:
  explicit MessageText(uint64_t seed) : random_(seed) {}

  std::string Word();
  std::string Sentence();
  std::string Name();
  std::string Address();
  std::string Subject();
  // Body lines of roughly `bytes` bytes in all.
  std::vector<std::string> Body(size_t bytes);
  uint32_t Next(uint32_t below) { return static_cast<uint32_t>(random_() % below); }

 private:
  std::mt19937_64 random_;
};

}  // namespace sample
