// Item compression against LZ4 on the same inputs in the same run: a text
// corpus of generated mail messages that never repeats itself, a binary corpus
// of typical record, sample and pixel data, and incompressible bytes. Speeds
// are bytes of input per second, for compressing and for expanding.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/MemoryStream.h"
#include "qdb/blocks/Compression.h"

namespace {

using Bytes = std::vector<uint8_t>;
// 8 MiB, or 8,388,608 bytes. RandomCorpus needs a multiple of 8, and the LZ4 calls need a size
// that fits an int.
constexpr size_t kCorpusSize = 8 << 20;

// Joins one to three syllables of onset, vowel and coda. Every onset and vowel has at least one
// letter, so a word is never empty and callers may change word[0] without a check.
std::string MakeWord(std::mt19937& random) {
  static const char* const kOnsets[] = {"b", "c", "d", "f", "g",  "h",  "l",  "m",  "n",  "p", "r",
                                        "s", "t", "v", "w", "br", "ch", "st", "th", "tr", "pl"};
  static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "ai", "io"};
  static const char* const kCodas[] = {"", "", "n", "r", "s", "t", "nd", "ck", "ll", "ng"};
  std::string word;
  const int syllables = 1 + static_cast<int>(random() % 3);
  for (int k = 0; k < syllables; ++k) {
    word += kOnsets[random() % std::size(kOnsets)];
    word += kVowels[random() % std::size(kVowels)];
    word += kCodas[random() % std::size(kCodas)];
  }
  return word;
}

// Plain-text mail messages: headers with varying names, dates and ids, and
// bodies of sentences drawn from a vocabulary of 6000 words with a skewed
// distribution, so the text has the redundancy of language but no long repeats.
Bytes TextCorpus() {
  // The fixed seed gives the same text in every run with the same standard library, so ratios can
  // be compared between runs. A draw added or moved anywhere below changes all the text after it.
  std::mt19937 random(20240501);
  std::vector<std::string> vocabulary;
  // These 28 words come first because the position in the vocabulary sets the weight: they become
  // the most frequent words of the text.
  for (const char* word :
       {"the", "of", "and",  "to",   "a",       "in",     "is",     "you",    "that", "it",
        "for", "on", "with", "as",   "we",      "be",     "at",     "this",   "have", "from",
        "or",  "by", "will", "mail", "message", "please", "thanks", "meeting"}) {
    vocabulary.emplace_back(word);
  }
  while (vocabulary.size() < 6000) vocabulary.push_back(MakeWord(random));
  std::vector<std::string> people;
  for (int k = 0; k < 300; ++k) {
    std::string name = MakeWord(random);
    name[0] = static_cast<char>(std::toupper(name[0]));
    std::string last = MakeWord(random);
    last[0] = static_cast<char>(std::toupper(last[0]));
    people.push_back(name + " " + last);
  }
  // Zipf-like: a word's chance falls with its rank.
  std::vector<double> weights;
  // Rank 0 weighs 1/2.7, about 0.37, and rank 99 weighs 1/101.7, about 0.0098, so the first word
  // is drawn some 38 times as often as the hundredth. The distribution scales the weights itself;
  // they need not add up to 1.
  for (size_t k = 0; k < vocabulary.size(); ++k) weights.push_back(1.0 / (k + 2.7));
  std::discrete_distribution<size_t> pickWord(weights.begin(), weights.end());
  // Turns "Ann Lee" into "ann.lee@" and a domain drawn from ranks 50 to 449, past the fixed words.
  // The domain is drawn anew on each call, so one person appears under several addresses.
  auto address = [&](const std::string& person) {
    std::string local = person;
    for (char& c : local) c = c == ' ' ? '.' : static_cast<char>(std::tolower(c));
    return local + "@" + vocabulary[50 + random() % 400] + ".example";
  };

  std::string text;
  text.reserve(kCorpusSize + 4096);
  while (text.size() < kCorpusSize) {
    const std::string& from = people[random() % people.size()];
    const std::string& to = people[random() % people.size()];
    text += "From: " + from + " <" + address(from) + ">\r\n";
    text += "To: " + to + " <" + address(to) + ">\r\n";
    text += "Subject: ";
    for (int k = 0, n = 2 + static_cast<int>(random() % 6); k < n; ++k) {
      text += vocabulary[pickWord(random)] + (k + 1 < n ? " " : "\r\n");
    }
    // Minutes and seconds are drawn from 10 to 59, which keeps them at two digits without padding.
    text += "Date: " + std::to_string(1 + random() % 28) + " Mar 2004 " +
            std::to_string(random() % 24) + ":" + std::to_string(10 + random() % 50) + ":" +
            std::to_string(10 + random() % 50) + " +0100\r\n";
    text += "Message-ID: <" + std::to_string(random()) + "." + std::to_string(random()) +
            "@mail.example>\r\n\r\n";
    for (int paragraph = 0, n = 1 + static_cast<int>(random() % 5); paragraph < n; ++paragraph) {
      // Counts the characters in the current output line. It lives as long as the paragraph, so a
      // new sentence continues on the line where the last one ended.
      size_t line = 0;
      for (int sentence = 0, s = 1 + static_cast<int>(random() % 6); sentence < s; ++sentence) {
        for (int k = 0, w = 4 + static_cast<int>(random() % 14); k < w; ++k) {
          std::string word = vocabulary[pickWord(random)];
          if (k == 0) word[0] = static_cast<char>(std::toupper(word[0]));
          if (k + 1 == w)
            word += random() % 5 == 0 ? "?" : ".";
          else if (random() % 9 == 0)
            word += ",";
          // The word already carries its punctuation here. With 70 characters in the line, a word
          // of 4 would make 74 and so starts a new line; line is then 0, which also keeps a space
          // from being put before it.
          if (line + word.size() > 72) {
            text += "\r\n";
            line = 0;
          } else if (line > 0) {
            text += ' ';
            ++line;
          }
          text += word;
          line += word.size();
        }
      }
      text += "\r\n\r\n";
    }
    text += "-- \r\n" + from + "\r\n\r\n";
  }
  // The loop stops only after a whole message, so the text is cut back to the exact size and the
  // last message may end anywhere.
  text.resize(kCorpusSize);
  return Bytes(text.begin(), text.end());
}

// Binary data as mail attachments and database files hold it: tables of
// fixed-size records, 16-bit sound samples, 32-bit pixels and floats. The
// samples carry noise enough to make them incompressible, as most media
// attachments are.
enum BinaryKind { kRecords, kSound, kImage, kMeasurements, kBinaryKinds };

// Record numbers, offsets and the sound phase carry on from one section to the next, so later
// sections continue the data instead of repeating it. BinaryCorpus mixes the kinds from one
// generator; BinaryPart uses a new generator for each kind.
class BinaryGenerator {
 public:
  explicit BinaryGenerator(uint32_t seed) : random_(seed) {}

  // Draws from the same engine as Append, so choosing a section's kind also shifts the content
  // that follows.
  uint32_t Random() { return random_(); }

  // Appends one section of the given kind.
  void Append(BinaryKind kind, Bytes& bytes) {
    // Appends the value's bytes as they lie in memory, in the machine's own byte order.
    auto put = [&](const void* data, size_t size) {
      const auto* p = static_cast<const uint8_t*>(data);
      bytes.insert(bytes.end(), p, p + size);
    };
    switch (kind) {
      case kRecords:  // index records
        for (int k = 0; k < 2000; ++k) {
          const uint32_t size = 200 + random_() % 5000;
          // Four 32-bit fields, 16 bytes a record and 32,000 a section. The offset is the sum of
          // all earlier sizes: after a first record of size 700 at offset 0, the next one starts
          // at 700. About one record in eight has 2 in the last field.
          const uint32_t record[4] = {recordId_++, offset_, size, random_() % 8 == 0 ? 2u : 0u};
          offset_ += size;
          put(record, sizeof record);
        }
        break;
      case kSound:
        for (int k = 0; k < 16384; ++k) {
          // The step swings between 0.029 and 0.033, so the pitch wavers. Only k restarts with a
          // section; the phase runs on.
          phase_ += 0.031 + 0.002 * std::sin(k * 0.001);
          // The two sines reach 12,000 at most and the noise has a deviation of 400, which leaves
          // the sum far inside the 16-bit range of 32,767.
          const auto sample = static_cast<int16_t>(
              9000 * std::sin(phase_) + 3000 * std::sin(phase_ * 3.1) + 400 * noise_(random_));
          put(&sample, sizeof sample);
        }
        break;
      case kImage: {  // gradients, flat areas and some noise
        const int width = 256, height = 64;
        const uint8_t base = static_cast<uint8_t>(random_());
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            // Tiles of 32 by 16 pixels, flat where the tile's column and row add up to a multiple
            // of 3: column 1, row 2 is flat, column 1, row 1 is not. That makes 11 of the 32 tiles
            // flat.
            const bool flat = (x / 32 + y / 16) % 3 == 0;
            // The casts keep the low 8 bits, so a gradient wraps: 250 + 20 gives 14. Flat pixels
            // draw no random numbers, as only the chosen side of each condition runs.
            const uint8_t pixel[4] = {
                static_cast<uint8_t>(flat ? base : base + x / 2 + (random_() % 4)),
                static_cast<uint8_t>(flat ? 255 - base : y * 3 + (random_() % 3)),
                static_cast<uint8_t>(flat ? 40 : (x + y) / 3), 255};
            put(pixel, sizeof pixel);
          }
        }
        break;
      }
      default:  // measurements as doubles
        for (int k = 0; k < 4096; ++k) {
          // Rounded to hundredths, as a logged reading would be. Most hundredths have no exact
          // binary form, so the low bytes of the doubles still vary.
          const double value =
              std::round((20.0 + 5 * std::sin(k * 0.01) + noise_(random_)) * 100) / 100;
          put(&value, sizeof value);
        }
        break;
    }
  }

 private:
  std::mt19937 random_;
  std::normal_distribution<double> noise_{0.0, 1.0};
  uint32_t recordId_ = 1000;
  uint32_t offset_ = 0;
  double phase_ = 0;
};

// Sections of every kind in random order.
Bytes BinaryCorpus() {
  BinaryGenerator generator(7321);
  Bytes bytes;
  // The largest section is an image of 256 * 64 * 4 = 65,536 bytes, so the last section fits
  // without a reallocation.
  bytes.reserve(kCorpusSize + 65536);
  while (bytes.size() < kCorpusSize) {
    // kBinaryKinds is the number of kinds, 4, so the remainder is always a valid kind from 0 to 3.
    // A new kind must be added before it.
    generator.Append(static_cast<BinaryKind>(generator.Random() % kBinaryKinds), bytes);
  }
  bytes.resize(kCorpusSize);
  return bytes;
}

// One kind alone, a quarter of the corpus's size, to show where the time goes.
Bytes BinaryPart(BinaryKind kind) {
  // Each kind gets its own seed, 7321 to 7324, the same in every run.
  BinaryGenerator generator(7321 + kind);
  Bytes bytes;
  while (bytes.size() < kCorpusSize / 4) generator.Append(kind, bytes);
  bytes.resize(kCorpusSize / 4);
  return bytes;
}

Bytes RandomCorpus() {
  std::mt19937_64 random(99);
  Bytes bytes(kCorpusSize);
  // Copies 8 bytes at a time, which stays inside the buffer only because its size is a multiple of
  // 8.
  for (size_t k = 0; k < bytes.size(); k += 8) {
    const uint64_t value = random();
    std::memcpy(&bytes[k], &value, 8);
  }
  return bytes;
}

// 0 text, 1 binary, 2 random; 3 to 6 the binary kinds alone.
constexpr int kCorpora = 7;

// The first call builds all the corpora, whichever is asked for, and keeps them until the program
// ends. The benchmarks call it before their timed loops, so generation is not measured. Valid
// values are 0 to 6; from 3 on, which - 3 picks the part, so 4 is sound.
const Bytes& Corpus(int which) {
  static const Bytes text = TextCorpus();
  static const Bytes binary = BinaryCorpus();
  static const Bytes random = RandomCorpus();
  static const Bytes parts[kBinaryKinds] = {BinaryPart(kRecords), BinaryPart(kSound),
                                            BinaryPart(kImage), BinaryPart(kMeasurements)};
  return which == 0 ? text : which == 1 ? binary : which == 2 ? random : parts[which - 3];
}

// The names must stay in the order in which Corpus numbers its data, or results appear under the
// wrong label.
const char* CorpusName(int which) {
  static const char* const kNames[kCorpora] = {"text",
                                               "binary",
                                               "random",
                                               "binary: records",
                                               "binary: sound",
                                               "binary: image",
                                               "binary: measurements"};
  return kNames[which];
}

void Fill(platform::MemoryStream& stream, const Bytes& bytes) {
  stream.Clear();
  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void BM_CompressStream(benchmark::State& state) {
  const Bytes& input = Corpus(static_cast<int>(state.range(0)));
  state.SetLabel(CorpusName(static_cast<int>(state.range(0))));
  platform::MemoryStream source, dest;
  Fill(source, input);
  int64_t stored = 0;
  for (auto _ : state) {
    // Rewinds the output so that each pass writes from the start instead of after the previous
    // result.
    dest.SetPosition(0);
    stored = qdb::CompressStream(source, dest);
    benchmark::DoNotOptimize(dest.Data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
  // Stored size over input size: 0.25 means a quarter of the input, and lower is better. LZ4's
  // counter is computed the same way.
  state.counters["ratio"] = static_cast<double>(stored) / static_cast<double>(input.size());
}

void BM_ExpandStream(benchmark::State& state) {
  const Bytes& input = Corpus(static_cast<int>(state.range(0)));
  state.SetLabel(CorpusName(static_cast<int>(state.range(0))));
  platform::MemoryStream original, source, dest;
  Fill(original, input);
  // Compressed once, outside the timing. The returned size tells ExpandStream how much to read.
  const int64_t stored = qdb::CompressStream(original, source);
  for (auto _ : state) {
    source.SetPosition(0);
    qdb::ExpandStream(source, dest, stored);
    benchmark::DoNotOptimize(dest.Data());
  }
  // Checks the last pass's output after the timed loop. The size is compared first, so memcmp
  // never reads past a shorter result.
  if (dest.Size() != static_cast<int64_t>(input.size()) ||
      std::memcmp(dest.Data(), input.data(), input.size()) != 0) {
    state.SkipWithError("expansion differs from the input");
  }
  // Counts expanded bytes, not stored ones, so the speed has the same base as compression.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}

// LZ4 over the whole corpus in one call, its most favourable use.
void BM_LZ4Compress(benchmark::State& state) {
  const Bytes& input = Corpus(static_cast<int>(state.range(0)));
  state.SetLabel(CorpusName(static_cast<int>(state.range(0))));
  const int size = static_cast<int>(input.size());
  // The bound is LZ4's worst case, which includes input that grows, so compression cannot fail for
  // lack of room.
  std::vector<char> output(static_cast<size_t>(LZ4_compressBound(size)));
  int stored = 0;
  for (auto _ : state) {
    stored = LZ4_compress_default(reinterpret_cast<const char*>(input.data()), output.data(), size,
                                  static_cast<int>(output.size()));
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
  state.counters["ratio"] = static_cast<double>(stored) / size;
}

void BM_LZ4Decompress(benchmark::State& state) {
  const Bytes& input = Corpus(static_cast<int>(state.range(0)));
  state.SetLabel(CorpusName(static_cast<int>(state.range(0))));
  const int size = static_cast<int>(input.size());
  std::vector<char> compressed(static_cast<size_t>(LZ4_compressBound(size)));
  const int stored =
      LZ4_compress_default(reinterpret_cast<const char*>(input.data()), compressed.data(), size,
                           static_cast<int>(compressed.size()));
  std::vector<char> output(input.size());
  for (auto _ : state) {
    // Takes the exact compressed size and the output's capacity, and returns the bytes written or
    // a negative number on an error.
    const int produced = LZ4_decompress_safe(compressed.data(), output.data(), stored, size);
    benchmark::DoNotOptimize(produced);
  }
  if (std::memcmp(output.data(), input.data(), input.size()) != 0) {
    state.SkipWithError("LZ4 expansion differs from the input");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}

// Registers one run for each corpus, 0 to 6. Each pair of competing functions is registered
// together, so their results stand next to each other.
BENCHMARK(BM_CompressStream)->DenseRange(0, kCorpora - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZ4Compress)->DenseRange(0, kCorpora - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandStream)->DenseRange(0, kCorpora - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZ4Decompress)->DenseRange(0, kCorpora - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
