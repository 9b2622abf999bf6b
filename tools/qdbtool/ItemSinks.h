// Forward-only streams that take an item's bytes as TQDB::ReadItemInto
// passes them, so that no command holds a whole item however large it
// expands: one counts them, one writes them to standard output, one writes
// them there in the dump's text form.
#pragma once

#include <string>

#include "DumpFormat.h"
#include "Output.h"
#include "platform/Stream.h"

namespace qdbtool {

class ItemSink : public platform::Stream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    Take(std::string_view(static_cast<const char*>(buffer), static_cast<size_t>(count)));
    taken_ += count;
    return count;
  }
  // Going back is only asked for at the start and the end, and means nothing here.
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return origin == platform::SeekOrigin::Begin ? offset : taken_;
  }
  void SetSize(int64_t) override {}
  int64_t Size() override { return taken_; }

 protected:
  virtual void Take(std::string_view) {}

 private:
  int64_t taken_ = 0;
};

// Counts only.
using CountingSink = ItemSink;

// Writes the bytes to standard output as they are.
class OutputSink final : public ItemSink {
 protected:
  void Take(std::string_view bytes) override { WriteOut(bytes); }
};

// Writes the dump's data lines to standard output; Finish ends the last one.
class DumpDataSink final : public ItemSink {
 public:
  void Finish() {
    encoder_.Finish(out_);
    WriteOut(out_);
    out_.clear();
  }

 protected:
  void Take(std::string_view bytes) override {
    encoder_.Add(bytes, out_);
    if (out_.size() >= 65536) {
      WriteOut(out_);
      out_.clear();
    }
  }

 private:
  DumpDataEncoder encoder_;
  std::string out_;
};

}  // namespace qdbtool
