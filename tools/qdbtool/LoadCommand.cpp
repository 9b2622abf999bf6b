// qdbtool load FILE: makes a new database from a dump on standard input.
// The file appears only once the whole dump has been read and stored: a dump
// that cannot be read leaves no file at all.
#include "Command.h"
#include "DumpFormat.h"
#include "Output.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"

namespace qdbtool {
namespace {

class LoadCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub =
        app.add_subcommand("load", "make a new database file from a dump on standard input");
    AddFileOptions(sub);
    sub->get_option("--password-file")
        ->description(
            "protect the new file with the password "
            "on the first line of this file");
    return sub;
  }

  int Run() override {
    const std::string name = FileName();
    if (platform::FileExists(name)) {
      throw platform::Exception("The file " + name + " exists: load makes a new file only");
    }
    qdb::TQDB db;
    db.SetCreateOnWriteBack(true);
    Open(db, false, true);
    try {
      if (!passwordFile_.empty()) {
        qdb::TPassword password = ReadPasswordFile();
        db.SetPassword(password);
        qdb::WipePassword(password);
      }
      Load(db);
    } catch (...) {
      // Nothing of a dump that failed reaches the disk.
      db.SetSaveOnClose(false);
      db.SetFileName("");
      throw;
    }
    db.SetFileName("");
    WriteOutText("Loaded " + std::to_string(items_) + " items and " + std::to_string(internals_) +
                 " internal items into " + name + "\n");
    FlushOut();
    return 0;
  }

 private:
  void Load(qdb::TQDB& db) {
    DumpReader reader(stdin);
    reader.Start();
    DumpRecord record;
    std::string bytes;
    while (reader.Next(record, bytes)) {
      try {
        if (record.internal) {
          if (db.InternalItemExists(record.key)) {
            reader.FailRecord("a second internal item '" + record.key + "'");
          }
          db.WriteInternalItem(record.key, bytes);
          db.SetInternalItemFlags(record.key, record.flags);
          ++internals_;
        } else {
          platform::MemoryStream item;
          item.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
          db.SetCompression((record.flags & qdb::TIndex::kCompressed) != 0);
          db.AddItem(item, record.key);
          db.SetItemFlags(db.ItemIndex(), record.flags);
          ++items_;
        }
      } catch (const EDumpError&) {
        throw;
      } catch (const std::exception& e) {
        // The database's refusal (a duplicate key, a file too large) names the record.
        reader.FailRecord(std::string(e.what()) + " (key '" + record.key + "')");
      }
    }
  }

  int64_t items_ = 0;
  int64_t internals_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeLoadCommand() {
  return std::make_unique<LoadCommand>();
}

}  // namespace qdbtool
