// Reading an item of an open TQDB into a caller's stream as it is read, so
// that a tool passing items on (to standard output, to a count) holds at
// most one block of an item however large it expands.
#include <algorithm>
#include <exception>

#include "platform/Exceptions.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/Compression.h"

namespace qdb {

namespace {

// Passes everything on to a caller's stream and notes what that stream
// raises: such a failure is the caller's to see, not a sign of a damaged file.
class TCallerSink final : public platform::Stream {
 public:
  explicit TCallerSink(platform::Stream& sink) : sink_(sink) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    return Guard([&] {
      // A short write is the caller's stream failing too.
      if (sink_.Write(buffer, count) != count) throw platform::EWriteError();
      return count;
    });
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return Guard([&] { return sink_.Seek(offset, origin); });
  }
  void SetSize(int64_t size) override {
    Guard([&] {
      sink_.SetSize(size);
      return 0;
    });
  }
  std::exception_ptr Failure() const { return failure_; }

 private:
  template <typename Call>
  int64_t Guard(Call call) {
    try {
      return call();
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

  platform::Stream& sink_;
  std::exception_ptr failure_;
};

}  // namespace

int64_t TQDB::ReadItemInto(platform::Stream& sink) {
  RequireOpen();
  if (count_ == 0) {
    WarnNoDataOrRaise();
    return 0;
  }
  TCallerSink guarded(sink);
  try {
    const TIndex& entry = SeekCurrentItem();
    if ((entry.Flags & TIndex::kCompressed) != 0) {
      return ExpandStream(*dataFile_, guarded, entry.StoredSize, itemSizeLimit_);
    }
    if (entry.StoredSize > itemSizeLimit_) RaiseItemTooLarge();
    guarded.SetPosition(0);
    uint8_t buffer[65536];
    for (int64_t left = entry.StoredSize; left > 0;) {
      const int64_t piece = std::min<int64_t>(left, sizeof buffer);
      dataFile_->ReadBuffer(buffer, piece);
      guarded.WriteBuffer(buffer, piece);
      left -= piece;
    }
    guarded.SetPosition(0);
    return entry.StoredSize;
  } catch (const EQDBError& e) {
    // The database's own reasons (damaged compressed data, not valid) say most.
    if (guarded.Failure()) std::rethrow_exception(guarded.Failure());
    if (dynamic_cast<const EQDBItemTooLarge*>(&e) != nullptr) RaiseItemTooLarge();
    throw;
  } catch (const std::exception&) {
    if (guarded.Failure()) std::rethrow_exception(guarded.Failure());
    RaiseNotValidIndex();
  }
}

}  // namespace qdb
