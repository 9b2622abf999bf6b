#include "mail/TR3StoredForm.h"

#include <cmath>
#include <vector>

#include "mail/MessageItemLimit.h"
#include "platform/LittleEndian.h"

namespace mail {

namespace {

constexpr int kDateSize = 8;
// Block 1 holds the twelve texts and then the three flags.
constexpr int kHeaderLines = 15;
constexpr int kFirstFlagLine = 12;
// The scan looks for block 1 only up to this length; the 3.5 program's
// header lines are far shorter.
constexpr int32_t kLargestScannedBlock1 = 65536;
// 1900-01-01 and 9999-12-31 as day numbers.
constexpr double kEarliestDate = 2;
constexpr double kLatestDate = 2958465;

bool PlausibleDate(const uint8_t* bytes) {
  const double date = platform::LoadDoubleLE(bytes);
  return std::isfinite(date) && date >= kEarliestDate && date <= kLatestDate;
}

// Mail text holds no control characters but tab, line ends and form feed;
// a block with others is garbage, or text of a file that is no mail.
bool TextByte(uint8_t b) {
  return b >= 0x20 || b == '\t' || b == '\r' || b == '\n' || b == '\f';
}

// Follows the bytes of one item, failing at the first that breaks the form.
class TR3Proof final : public qdb::TItemProof {
 public:
  void Feed(const uint8_t* bytes, size_t count) override {
    for (size_t i = 0; i < count && !failed_; ++i) Step(bytes[i]);
  }
  bool Failed() const override { return failed_; }
  bool Whole() const override {
    return !failed_ && phase_ == Phase::Block2 && block2Bytes_ > 0 &&
           (last_ == '\r' || last_ == '\n');
  }
  // Whether block 1 and the date are behind and the first byte of block 2 is in.
  bool HeaderDone() const { return !failed_ && phase_ == Phase::Block2 && block2Bytes_ > 0; }

 private:
  enum class Phase { Length, Block1, Date, Block2 };

  void Step(uint8_t b) {
    switch (phase_) {
      case Phase::Length:
        field_[filled_++] = b;
        if (filled_ == 4) {
          left_ = platform::LoadInt32LE(field_);
          if (left_ < kHeaderLines) failed_ = true;
          filled_ = 0;
          phase_ = Phase::Block1;
        }
        break;
      case Phase::Block1:
        if (!TextByte(b)) {
          failed_ = true;
          break;
        }
        Block1Byte(b);
        if (--left_ == 0) {
          // A last line without its line end still counts.
          if (lineLength_ > 0) EndLine();
          if (lines_ < kHeaderLines) failed_ = true;
          phase_ = Phase::Date;
        }
        break;
      case Phase::Date:
        field_[filled_++] = b;
        if (filled_ == kDateSize) {
          if (!PlausibleDate(field_)) failed_ = true;
          phase_ = Phase::Block2;
        }
        break;
      case Phase::Block2:
        if (!TextByte(b)) failed_ = true;
        ++block2Bytes_;
        last_ = b;
        break;
    }
  }

  void Block1Byte(uint8_t b) {
    if (b == '\n' && lastWasCr_) {
      lastWasCr_ = false;
      return;
    }
    lastWasCr_ = b == '\r';
    if (b == '\r' || b == '\n') {
      EndLine();
      return;
    }
    if (lineLength_ == 0) first_ = b;
    ++lineLength_;
  }

  void EndLine() {
    if (lines_ >= kFirstFlagLine && lines_ < kHeaderLines &&
        (lineLength_ != 1 || (first_ != '0' && first_ != '1'))) {
      failed_ = true;
    }
    ++lines_;
    lineLength_ = 0;
  }

  Phase phase_ = Phase::Length;
  uint8_t field_[kDateSize] = {};
  int filled_ = 0;
  int64_t left_ = 0;
  int64_t lines_ = 0;
  int64_t lineLength_ = 0;
  uint8_t first_ = 0;
  bool lastWasCr_ = false;
  int64_t block2Bytes_ = 0;
  uint8_t last_ = 0;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<qdb::TItemProof> TR3StoredForm::StartProof() const {
  return std::make_unique<TR3Proof>();
}

int64_t TR3StoredForm::LargestItem() const {
  return kLargestMessageItem;
}

std::optional<int64_t> TR3StoredForm::HeaderEnd(const TPeek& peek, int64_t available) const {
  uint8_t length[4];
  if (peek(0, length, 4) != 4) return std::nullopt;
  const int32_t block1 = platform::LoadInt32LE(length);
  // The date and the first byte of block 2 must follow block 1.
  const int64_t end = 4 + static_cast<int64_t>(block1) + kDateSize + 1;
  if (block1 < kHeaderLines || block1 > kLargestScannedBlock1 || end > available)
    return std::nullopt;
  uint8_t date[kDateSize];
  if (peek(4 + block1, date, kDateSize) != kDateSize || !PlausibleDate(date)) return std::nullopt;
  std::vector<uint8_t> header(static_cast<size_t>(end));
  if (peek(0, header.data(), header.size()) != header.size()) return std::nullopt;
  TR3Proof proof;
  proof.Feed(header.data(), header.size());
  if (!proof.HeaderDone()) return std::nullopt;
  return end;
}

}  // namespace mail
