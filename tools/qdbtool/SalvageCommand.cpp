// qdbtool salvage DAMAGED NEW: writes what a damaged database file still
// holds into a new file and says what was kept and what was lost. The items
// are those the rescue proves whole, by default as Torvane 3.5 messages (the
// index's sound entries, and where the index is damaged the messages found
// in the data); with --any-items every sound entry whose bytes are in the
// file, and no search of the data. NEW appears only once complete.
#include "Command.h"
#include "Output.h"
#include "mail/TR3StoredForm.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/FileErrors.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBRescue.h"

namespace qdbtool {
namespace {

class SalvageCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "salvage", "write the items a damaged database file still holds whole into a new file");
    AddFileOptions(sub);
    sub->add_option("NEW", newFile_, "the new database file, which must not exist")->required();
    sub->add_flag("--any-items", anyItems_,
                  "keep every index entry whose bytes are in the file, whatever they hold, "
                  "and do not search the data for Torvane 3.5 messages");
    sub->get_option("--password-file")
        ->description(
            "file whose first line is the password of the protected file; "
            "the new file is protected with it too");
    sub->footer(
        "Exit status: 0 the file was sound and everything was kept, 1 the file was damaged "
        "(NEW holds what could be kept) or could not be read, 2 usage.");
    return sub;
  }

  int Run() override {
    const std::string damaged = FileName();
    const std::string target = platform::ExpandFileName(newFile_);
    if (!platform::FileExists(damaged)) {
      qdb::RaiseFileError(qdb::kFileErrorNotFound, {}, damaged);
    }
    if (platform::FileExists(target)) {
      throw platform::Exception("The file " + target + " exists: salvage makes a new file only");
    }
    const mail::TR3StoredForm messages;
    qdb::TRescueOptions options;
    if (!anyItems_) options.Form = &messages;
    if (!passwordFile_.empty()) options.Password = ReadPasswordFile();
    std::unique_ptr<qdb::TRescue> rescue;
    try {
      rescue = std::make_unique<qdb::TRescue>(damaged, options);
    } catch (const qdb::EQDBInvalidPW&) {
      if (passwordFile_.empty()) throw EPasswordNeeded(damaged);
      throw;
    }
    Write(*rescue, target, options.Password);
    if (options.Password) qdb::WipePassword(*options.Password);

    int64_t fromIndex = 0;
    for (const auto& item : rescue->Items()) fromIndex += item.FromIndex ? 1 : 0;
    const auto kept = static_cast<int64_t>(rescue->Items().size());
    std::string report = "Salvaged " + damaged + " into " + target + ": " + std::to_string(kept) +
                         " items kept (" + std::to_string(fromIndex) + " from the index, " +
                         std::to_string(kept - fromIndex) + " found in the data), " +
                         std::to_string(rescue->InternalItems().size()) + " internal items; ";
    if (rescue->IndexedItems()) {
      report += std::to_string(rescue->LostItems()) + " of the " +
                std::to_string(*rescue->IndexedItems()) + " items the index names lost\n";
    } else {
      report += "how many items were lost is unknown (the index is lost)";
      if (rescue->LostItems() > 0) {
        report += "; " + std::to_string(rescue->LostItems()) + " damaged items seen";
      }
      report += "\n";
    }
    if (rescue->Scanned() && kept > fromIndex) {
      report += "Items found in the data may include items deleted long ago.\n";
    }
    WriteOut(report);
    FlushOut();
    return rescue->Damaged() ? 1 : 0;
  }

 private:
  void Write(qdb::TRescue& rescue, const std::string& target,
             const std::optional<qdb::TPassword>& password) {
    qdb::TQDB db;
    db.SetCreateOnWriteBack(true);
    db.SetAddsDefaultExtension(false);
    db.SetFileName(target);
    try {
      if (password) db.SetPassword(*password);
      // Internal items first: the rule for comparing keys is one of them.
      for (const auto& item : rescue.InternalItems()) {
        platform::MemoryStream bytes;
        rescue.ReadItem(item, bytes);
        db.WriteInternalItem(item.Key, bytes.View());
        db.SetInternalItemFlags(item.Key, item.Flags);
      }
      for (const auto& item : rescue.Items()) {
        platform::MemoryStream bytes;
        rescue.ReadItem(item, bytes);
        bytes.SetPosition(0);
        std::string key = item.Key;
        for (int n = 2; db.IndexOfKey(key) >= 0; ++n) key = item.Key + "-" + std::to_string(n);
        db.SetCompression((item.Flags & qdb::TIndex::kCompressed) != 0);
        db.AddItem(bytes, key);
        db.SetItemFlags(db.ItemIndex(), item.Flags);
      }
    } catch (...) {
      db.SetSaveOnClose(false);
      db.SetFileName("");
      throw;
    }
    db.SetFileName("");
  }

  std::string newFile_;
  bool anyItems_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeSalvageCommand() {
  return std::make_unique<SalvageCommand>();
}

}  // namespace qdbtool
