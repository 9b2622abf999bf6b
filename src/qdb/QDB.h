// TQDB, the keyed item database: one file of items, each a run of bytes
// under a key of up to 255 characters, optionally compressed, the whole file
// optionally protected by a password. Assigning `FileName` opens a file (an
// empty database is created when the name does not exist); clearing it, or
// destroying the component, writes it back and closes it.
//
// While a file is open the component owns its in-memory index, its item
// cache, its two working files in the temporary folder and an advisory lock
// on the database file (shared when read-only, exclusive otherwise), so that
// no two writers have one file open at once. Callers own the streams they
// pass. Single-threaded: events run on the caller's thread in the middle of
// the operation and must not call into the same component.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"
#include "platform/MemoryStream.h"
#include "platform/OsFile.h"
#include "qdb/DataFile.h"
#include "qdb/Packing.h"
#include "qdb/Password.h"
#include "qdb/Progress.h"
#include "qdb/WorkingFiles.h"
#include "qdb/blocks/Cache.h"
#include "qdb/blocks/IndexList.h"

namespace qdb {

class TQDB;
class TQDBNavigator;

using TNotifyEvent = std::function<void(TQDB& Sender)>;
using TProgressEvent = std::function<void(TQDB& Sender, TPercentage Percent, TProgressOrigin Kind)>;
using TConfirmEvent = std::function<void(TQDB& Sender, bool& OK)>;
using TPasswordEvent = std::function<void(TQDB& Sender, TPassword& Password)>;
using TKeyMatch = std::function<bool(std::string_view Key, std::string_view Pattern)>;

enum class TOperation { opInsert, opRemove };

class TQDB {
 public:
  // Files are opened, and working files made, through `env`, which outlives
  // the component.
  explicit TQDB(platform::Env& env = platform::Env::Default());
  // Closes an open file, writing it back; a failure to write is swallowed
  // here (the old file then stays as it was), so close explicitly to see it.
  virtual ~TQDB();
  TQDB(const TQDB&) = delete;
  TQDB& operator=(const TQDB&) = delete;

  // --- File -----------------------------------------------------------------
  platform::Env& Env() const { return *working_.Env; }
  const std::string& FileName() const { return fileName_; }
  // Closes the open file (writing it back) and opens `value`; an empty value
  // only closes. A name without extension gets ".QDB" (unless
  // AddsDefaultExtension is cleared). On failure the name
  // and the held password are cleared and the component is closed, with no
  // working file left behind.
  virtual void SetFileName(const std::string& value);
  bool IsOpen() const { return open_; }

  bool ReadOnly() const { return readOnly_; }
  // Clearing it on an open file whose data section is read where it stands
  // first copies that section into the data working file (and raises what
  // the copy raises, leaving the component read-only).
  void SetReadOnly(bool value);
  bool SaveOnClose() const { return saveOnClose_; }
  void SetSaveOnClose(bool value) { saveOnClose_ = value; }
  bool Compression() const { return compression_; }
  void SetCompression(bool value) { compression_ = value; }
  bool ExpandedFileNames() const { return expandedFileNames_; }
  void SetExpandedFileNames(bool value) { expandedFileNames_ = value; }
  // Cleared, a name without extension is opened as it is: for a tool handed
  // the name of an existing file such as "Inbox".
  bool AddsDefaultExtension() const { return addsDefaultExtension_; }
  void SetAddsDefaultExtension(bool value) { addsDefaultExtension_ = value; }
  // With this set, assigning the name of a file that does not exist creates
  // no file: the database starts empty in its working files, and the file
  // appears first when it is written back, complete. Closing without saving,
  // a failure or a killed program leave no file at all. Writing back fails
  // with "in use" if another program created the file in the meantime.
  bool CreateOnWriteBack() const { return createOnWriteBack_; }
  void SetCreateOnWriteBack(bool value) { createOnWriteBack_ = value; }
  // True while the open file exists in its working files only.
  bool IsNewFile() const { return newFile_; }
  // Whether the open file's data section is read where it stands in the
  // database file instead of from a working copy: so for a file opened
  // read-only without a password, which is never written.
  bool ReadsDataInPlace() const { return dataInPlace_; }
  const std::string& AboutAuthor() const { return aboutAuthor_; }
  void SetAboutAuthor(const std::string&) {}
  const std::string& AboutVersion() const { return aboutVersion_; }
  void SetAboutVersion(const std::string&) {}

  // --- Cache ----------------------------------------------------------------
  int32_t CacheSize() const { return cache_.MaxSize(); }
  // Empties the cache and sets its byte limit.
  void SetCacheSize(int32_t value) { cache_.SetMaxSize(value); }
  // The cache's hit percentage; writing resets the statistics, the value is ignored.
  int32_t CacheFrequency() const { return cache_.HitRate(); }
  void SetCacheFrequency(int32_t) { cache_.ResetStatistics(); }

  // --- Items ----------------------------------------------------------------
  int32_t Count() const { return count_; }
  int32_t ItemIndex() const { return itemIndex_; }
  // Makes the item at `index` current and calls OnNavigate; warns (no data,
  // out of bounds) instead when there is no such item.
  void SetItemIndex(int32_t index);
  // Stores all bytes of `stream` (from its start) as a new item under `key`,
  // compressed when `Compression` is set; the item becomes current and the
  // stream stands at 0 afterwards. EQDBIndexError "Duplicate keys are not
  // allowed" for a key already present. A key is cut at a zero character and
  // may hold at most 255 characters.
  void AddItem(platform::Stream& stream, std::string_view key);
  // Writes the current item's bytes into `stream` from its start, leaving
  // any longer tail; the stream stands at 0 afterwards.
  void GetItem(platform::MemoryStream& stream);
  // Passes the current item's bytes to `sink` as they are read, a compressed
  // item expanded block by block, so that at most one block is held however
  // large the item expands; the cache is neither asked nor filled. The sink
  // is told to go to position 0 before and after (a forward-only sink may
  // ignore it). Returns the number of bytes passed. Raises as GetItem does;
  // the sink may then hold part of the item.
  int64_t ReadItemInto(platform::Stream& sink);
  // Passes the bytes of the ordinary items at `indices` (each 0 <= index <
  // Count()) to `visit` with their index, in the order the data section
  // stores them rather than in key order, so that the section is read in a
  // few large sequential reads: for reading a whole file back. The reads
  // are shared out among up to `threads` threads, this one included, and
  // `visit` is called on all of them at once, for different items (so it
  // must be safe to), the items of one read in stored order. An
  // uncompressed item is passed where it stands in the buffer read, a
  // compressed one expanded, on this thread; the bytes are valid during the
  // call only, and `visit` must not call into the component. Raises as
  // GetItem does, and passes on the first failure `visit` raises. The
  // current item does not move.
  using TStoredItemVisit = std::function<void(int32_t index, std::string_view bytes)>;
  void ReadItemsInStoredOrder(std::vector<int32_t> indices, const TStoredItemVisit& visit,
                              int threads = 1);
  // Most bytes GetItem and ReadItemInto give for one item: a larger item
  // raises EQDBItemTooLarge, naming its key and the file, and is expanded no
  // further. At most (and by default) the 2147483647 bytes an item can hold.
  int64_t ItemSizeLimit() const { return itemSizeLimit_; }
  void SetItemSizeLimit(int64_t value);
  // Whether an internal item has `key` (ignoring case); it becomes the current internal item.
  bool InternalItemExists(std::string_view key);
  // The value of a one-byte internal item (true exactly when the byte is 1).
  bool GetInternalFlag(std::string_view key);

  // --- Internal items -------------------------------------------------------
  // Bookkeeping a program keeps inside the file: internal items are written
  // back with it but are not counted, listed or reached by position, so
  // readers that know only the ordinary items never see them. Keys compare
  // ignoring case; the bytes are stored as they are, never compressed.
  // Reads the internal item `key` into `value`; false when there is none.
  // EQDBIndexError "not a valid QDB file" when its bytes lie outside the data section.
  bool ReadInternalItem(std::string_view key, std::string& value);
  // Stores `value` as the internal item `key`, replacing the one of that key;
  // written to disk when the file is closed. The read-only warning on a
  // read-only file. The key follows the rules of AddItem. Setting or
  // removing "QDBCaseSensitive" changes how keys compare at once while the
  // file holds no ordinary item, otherwise only from the next opening.
  void WriteInternalItem(std::string_view key, std::string_view value);
  // Removes the internal item `key`; false when there is none.
  bool DeleteInternalItem(std::string_view key);
  // Sets the flags of the internal item `key` but its internal bit, which
  // stays set: its bytes are never expanded, so every other bit is only
  // carried. False when there is no such item; the read-only warning on a
  // read-only file.
  bool SetInternalItemFlags(std::string_view key, int32_t flags);

  // --- Navigation, deletion, editing states ---------------------------------
  virtual void FirstItem();
  virtual void LastItem();
  virtual void NextItem();
  virtual void PrevItem();
  // Removes the current item from the index; its stored bytes stay unreferenced.
  virtual void Delete();
  virtual void Edit();
  virtual void Insert();
  virtual void Post();
  virtual void Cancel();
  virtual void Refresh();
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool Editing() const { return editing_; }
  bool Inserting() const { return inserting_; }

  const std::string& Filter() const { return filter_; }
  // Sets the pattern only: the current item does not move.
  void SetFilter(std::string_view value);
  bool UseGrepMatch() const { return useGrepMatch_; }
  void SetUseGrepMatch(bool value);
  bool AggressiveUpdate() const { return aggressiveUpdate_; }
  void SetAggressiveUpdate(bool value) { aggressiveUpdate_ = value; }
  // The matcher `Filter` uses: GrepKeyMatch or SimpleKeyMatch.
  bool MatchKey(std::string_view key, std::string_view pattern) const {
    return matchKey_(key, pattern);
  }
  bool SimpleKeyMatch(std::string_view key, std::string_view pattern) const;
  bool GrepKeyMatch(std::string_view key, std::string_view pattern) const;
  bool KeysCaseSensitive() const { return mainIndex_.CaseSensitive(); }

  // A navigator whose buttons follow the state; it unlinks itself when destroyed.
  TQDBNavigator* Navigator() const { return navigator_; }
  void SetNavigator(TQDBNavigator* navigator);
  // The removal notification: a removed navigator is unlinked.
  void Notification(TQDBNavigator* component, TOperation operation);

  // --- Inspection (for tools) -----------------------------------------------
  // The key and entry of the ordinary item at `index` (0 <= index < Count()).
  std::string KeyAt(int32_t index) const;
  TIndex EntryAt(int32_t index) const;
  // The position of `key` among the ordinary items, or -1.
  int32_t IndexOfKey(std::string_view key) const;
  int32_t InternalCount() const { return internalIndex_.Count(); }
  std::string InternalKeyAt(int32_t index) const { return internalIndex_.Strings(index); }
  TIndex InternalEntryAt(int32_t index) const { return *internalIndex_.Objects(index); }
  // Bytes of the data section and of the index section as they will be written.
  int64_t DataSize() const { return dataSize_; }
  int64_t IndexSize() const { return indexBytes_; }
  bool IsProtected() const { return !password_.empty(); }
  // Protects the open file with `password` (at most 255 characters are
  // kept) from its next write-back on; an empty one writes it unprotected.
  // For a new file, call it before the first item is added: its data may
  // already be written unprotected beside it (EQDBFileError then).
  void SetPassword(std::string_view password);
  // True when the file's keys were not in this collation's order and were sorted at opening.
  bool KeysResorted() const { return keysResorted_; }
  // Sets the flags of the ordinary item at `index` that say nothing about
  // its bytes: the internal and the compressed bit stay as they are, the
  // others are carried as a file read gives them. The read-only warning on a
  // read-only file.
  void SetItemFlags(int32_t index, int32_t flags);
  // Bytes of the data section that no entry, ordinary or internal, refers to.
  int64_t UnreferencedBytes() const;
  // Drops the bytes no entry refers to from the data section, keeping every
  // entry's bytes; the smaller file is written at the next write-back, as
  // any other change. EQDBIndexError "not a valid QDB file" when an entry
  // lies outside the data section (nothing changes then); a failure while
  // the bytes move leaves the component closed and the file as it was.
  void Compact();

  // Read-only, opens the file without taking its lock: for reading back a
  // new file that its writer still holds locked (BeforePutInPlace).
  void SetUnlockedRead(bool value) { unlockedRead_ = value; }

  // --- Events ---------------------------------------------------------------
  // Runs at write-back once the new file is complete and flushed, with a
  // path that opens it, just before it is put in place; what it raises
  // keeps the old file (the new one is deleted) and passes on.
  TBeforePutInPlace BeforePutInPlace;
  TProgressEvent ProgressUpdate;
  TNotifyEvent WarnNoData;
  TNotifyEvent WarnOutOfBounds;
  TNotifyEvent WarnReadOnly;
  TNotifyEvent OnAdded;
  TNotifyEvent OnDeleted;
  TPasswordEvent OnDemandPassword;
  TNotifyEvent OnFileAssigned;
  TNotifyEvent OnNavigate;
  // Declared for handlers that expect them; no operation raises them.
  TNotifyEvent AfterCancel, AfterDelete, AfterEdit, AfterInsert, AfterPost;
  TNotifyEvent BeforeCancel, BeforeDelete, BeforeEdit, BeforeInsert, BeforePost;
  TNotifyEvent OnChanged, OnFound, OnKilled;
  TConfirmEvent BeforeKill, BeforeOverWrite;

 protected:
  void OpenFile();
  void CloseFile();
  void LoadIndex();
  // Opens a database that is not on disk yet, empty.
  void StartNewFile();
  void WriteIndex();
  // Releases all entries without writing them.
  void ReleaseIndex();

 private:
  void SetOpen(bool value);
  void UpdateState();
  // The warnings: the event when assigned, else the exception.
  void WarnReadOnlyOrRaise();
  void WarnNoDataOrRaise();
  void WarnOutOfBoundsOrRaise();
  void RequireOpen() const;
  // The entry of the current item, with the data file at its bytes; the
  // not-valid error when they lie outside the data section. Items fetched
  // one after the other in key order are read ahead in batches.
  const TIndex& SeekCurrentItem();
  // The key at a position, or the empty key after the no-data warning.
  std::string KeyAtPosition(int32_t index);
  bool Passes(int32_t index) const;
  TDigest CheckPassword(const TDigest& stored);
  void ClearPassword() noexcept;
  // Makes the keys compare as "QDBCaseSensitive" says while there are no
  // ordinary items to reorder.
  void FollowCaseSensitivity();
  // Puts the ordinary keys in this collation's order when the file had another;
  // keys that are not unique make the file not valid.
  void EnsureKeyOrder();
  // Leaves the component closed after a failure: entries released, data file
  // closed, working files deleted, lock dropped, password wiped.
  void Abandon() noexcept;
  void ReportProgress(int64_t step);
  void Notify(const TNotifyEvent& event) {
    if (event) event(*this);
  }
  [[noreturn]] void RaiseNotValidIndex() const;
  [[noreturn]] void RaiseItemTooLarge();
  // The data section's end, where the next stored bytes go; for the first
  // bytes of a new unprotected file, the data section is begun in place.
  int64_t AppendPosition();
  // Copies the data section read in place into the data working file, and
  // reads and writes there from then on.
  void CopyDataToWorkingFile();
  // Reads ahead the items from position `first` on, a batch of them, in the
  // order the data section stores them (GetItem, when items are fetched one
  // after the other in key order).
  void PrefetchItemsFrom(int32_t first);

  TIndexList mainIndex_;
  TIndexList internalIndex_;
  TCacheList cache_;
  bool open_ = false;
  int32_t count_ = 0;
  int32_t itemIndex_ = 0;
  int32_t lastFetched_ = -2;  // the position GetItem last read from the file
  int32_t internalItemIndex_ = 0;
  std::unique_ptr<TDataFile> dataFile_;
  int64_t dataSize_ = 0;
  bool dataInPlace_ = false;
  int64_t dataOffset_ = 0;  // where the data section begins in the database file
  int64_t indexBytes_ = 0;
  int64_t itemSizeLimit_ = 2147483647;
  TWorkingFiles working_;
  platform::OsFile lockHandle_;
  TPassword password_;
  TProgress progress_;
  bool keysResorted_ = false;
  bool createOnWriteBack_ = false;
  bool newFile_ = false;

  std::string filter_;
  bool filtered_ = false;
  bool useGrepMatch_ = false;
  TKeyMatch matchKey_;
  bool aggressiveUpdate_ = false;
  bool bof_ = false;
  bool eof_ = false;
  bool editing_ = false;
  bool inserting_ = false;
  TQDBNavigator* navigator_ = nullptr;

  std::string fileName_;
  bool readOnly_ = false;
  bool unlockedRead_ = false;
  bool saveOnClose_ = true;
  bool compression_ = false;
  bool expandedFileNames_ = true;
  bool addsDefaultExtension_ = true;
  std::string aboutAuthor_;
  std::string aboutVersion_;
};

}  // namespace qdb
