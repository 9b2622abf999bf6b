// qdbtool dump FILE: every internal and ordinary item with its key, flags
// and bytes, in the text form of DumpFormat.h, to standard output.
#include "Command.h"
#include "DumpFormat.h"
#include "ItemSinks.h"
#include "Output.h"

namespace qdbtool {
namespace {

class DumpCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "dump", "write every item, internal items too, as text that `load` reads back");
    AddFileOptions(sub);
    sub->footer(
        "Lines: \"qdbtool dump 1\"; per item \"item|internal 0xFLAGS SIZE \"KEY\"\" and its "
        "bytes on lines beginning with '|' (printable ASCII as it is, \\\\ \\\" \\n \\r "
        "\\t \\xHH for the rest; a compressed item expanded); last \"end ITEMS INTERNAL\".\n" +
        std::string(kExitStatusText));
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    Open(db, true);
    WriteOut(std::string(kDumpFirstLine) + "\n");
    std::string value;
    for (int32_t i = 0; i < db.InternalCount(); ++i) {
      DumpRecord record{true, db.InternalEntryAt(i).Flags, 0, db.InternalKeyAt(i)};
      db.ReadInternalItem(record.key, value);
      record.size = static_cast<int64_t>(value.size());
      WriteOut(DumpRecordLine(record));
      DumpDataSink data;
      data.WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
      data.Finish();
    }
    for (int32_t i = 0; i < db.Count(); ++i) {
      const qdb::TIndex entry = db.EntryAt(i);
      DumpRecord record{false, entry.Flags, entry.StoredSize, db.KeyAt(i)};
      db.SetItemIndex(i);
      if ((entry.Flags & qdb::TIndex::kCompressed) != 0) {
        // The record line comes first: expand once to learn the size.
        CountingSink counter;
        record.size = db.ReadItemInto(counter);
      }
      WriteOut(DumpRecordLine(record));
      DumpDataSink data;
      db.ReadItemInto(data);
      data.Finish();
    }
    WriteOut(DumpEndLine(db.Count(), db.InternalCount()));
    FlushOut();
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeDumpCommand() {
  return std::make_unique<DumpCommand>();
}

}  // namespace qdbtool
