// TQDB construction, the FileName assignment and the open and close sequences.
#include "qdb/QDB.h"

#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/Files.h"
#include "qdb/FileErrors.h"
#include "qdb/HeldFilePacking.h"
#include "qdb/Packing.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"
#include "qdb/QDBNavigator.h"
#include "qdb/SectionIO.h"

namespace qdb {

namespace {

bool HasExtension(const std::string& path) {
  return platform::ExtractFileName(path).find('.') != std::string::npos;
}

}  // namespace

TQDB::TQDB(platform::Env& env)
    : progress_(env), aboutAuthor_("vi36dova database team"), aboutVersion_("2.11") {
  working_.Env = &env;
  mainIndex_.SetSorted(true);
  internalIndex_.SetSorted(true);
  password_.reserve(kMaxPasswordLength);
  SetUseGrepMatch(false);
}

TQDB::~TQDB() {
  if (!fileName_.empty() || open_) {
    try {
      CloseFile();
    } catch (...) {
      // CloseFile has left the component closed and the old file untouched.
    }
  }
  SetNavigator(nullptr);
  ClearPassword();
}

void TQDB::SetFileName(const std::string& newName) {
  std::string value = newName;
  if (expandedFileNames_ && !value.empty()) value = platform::ExpandFileName(value);
  // The name the file is opened under, so that the name already open, given
  // again without its extension, is recognised as the same.
  if (!value.empty() && addsDefaultExtension_ && !HasExtension(value)) value += ".QDB";
  if (platform::ExpandFileName(fileName_) == platform::ExpandFileName(value)) return;
  try {
    if (!fileName_.empty()) CloseFile();
    fileName_ = value;
    if (!fileName_.empty()) OpenFile();
    Notify(OnFileAssigned);
  } catch (...) {
    // Nothing may stay open under a name the component no longer knows.
    if (open_) Abandon();
    fileName_.clear();
    ClearPassword();
    throw;
  }
}

void TQDB::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  if (!value && dataInPlace_) CopyDataToWorkingFile();
  readOnly_ = value;
  UpdateState();
}

void TQDB::CopyDataToWorkingFile() {
  platform::OsFile target;
  int error = Env().Open(target, working_.DataName, platform::OpenMode::ReadWrite);
  if (error == 0) error = target.Truncate(0);
  if (error != 0) RaiseOsFileError(error, working_.DataName);
  if (lockHandle_.Seek(dataOffset_, platform::SeekOrigin::Begin) != dataOffset_) {
    RaiseFileError(kFileErrorText, kMsgNotValid, fileName_);
  }
  TransferSection(lockHandle_, target, dataSize_, nullptr, fileName_);
  target.Close();
  dataFile_ = std::make_unique<TDataFile>(Env(), working_.DataName);
  dataInPlace_ = false;
}

void TQDB::SetOpen(bool value) {
  if (open_ == value) return;
  open_ = value;
  UpdateState();
}

void TQDB::OpenFile() {
  keysResorted_ = false;
  try {
    if (platform::FileExists(fileName_)) {
      LoadIndex();
    } else if (createOnWriteBack_) {
      StartNewFile();
    } else {
      CreateEmptyFile(Env(), fileName_);
      LoadIndex();
    }
    SetOpen(true);
    if (InternalItemExists(kCaseSensitiveKey)) {
      mainIndex_.SetCaseSensitive(GetInternalFlag(kCaseSensitiveKey));
    }
    EnsureKeyOrder();
  } catch (...) {
    Abandon();
    throw;
  }
}

// The index is written and the data file closed before packing, which reads both working files.
// Success ends in Abandon too; the name stays set for SetFileName to replace.
void TQDB::CloseFile() {
  try {
    progress_.Start(count_, TProgressOrigin::poClosing);
    if (readOnly_ || !saveOnClose_) {
      // No entries are written here, yet an existing writable file is still packed below.
      ReleaseIndex();
    } else {
      WriteIndex();
    }
    cache_.ClearCache();
    if (dataFile_) dataFile_->Close();
    dataFile_.reset();
    // A new file closed without saving is not written at all.
    if (!readOnly_ && !working_.DataName.empty() && !(newFile_ && !saveOnClose_)) {
      if (password_.empty()) {
        PackHeldFile(fileName_, working_, nullptr, lockHandle_, newFile_);
      } else {
        const TDigest key = PasswordKey(password_);
        PackHeldFile(fileName_, working_, &key, lockHandle_, newFile_);
      }
    }
    DeleteWorkingFiles(working_);
    progress_.End([this](TPercentage percent, TProgressOrigin kind) {
      if (ProgressUpdate) ProgressUpdate(*this, percent, kind);
    });
  } catch (...) {
    Abandon();
    throw;
  }
  Abandon();
}

void TQDB::StartNewFile() {
  newFile_ = true;
  CreateEmptyWorkingFiles(fileName_, working_);
  dataFile_ = std::make_unique<TDataFile>(Env(), working_.DataName);
  dataSize_ = 0;
  indexBytes_ = kLengthSize;
  itemIndex_ = 0;
  internalItemIndex_ = 0;
  count_ = 0;
  // The progress of loading an index of no entries: its end alone.
  progress_.Start(0, TProgressOrigin::poOpening);
  progress_.End([this](TPercentage percent, TProgressOrigin kind) {
    if (ProgressUpdate) ProgressUpdate(*this, percent, kind);
  });
}

// Runs from any stage of opening or closing. The data file is released before the working files
// are deleted, and SetOpen follows the resets so that UpdateState sees an empty component. Callers
// deal with fileName_.
void TQDB::Abandon() noexcept {
  mainIndex_.EmptyAndClear();
  mainIndex_.SetSorted(true);
  mainIndex_.SetCaseSensitive(false);
  internalIndex_.EmptyAndClear();
  cache_.ClearCache();
  dataFile_.reset();
  DeleteWorkingFiles(working_);
  lockHandle_.Close();
  itemIndex_ = 0;
  internalItemIndex_ = 0;
  count_ = 0;
  dataSize_ = 0;
  dataInPlace_ = false;
  dataOffset_ = 0;
  indexBytes_ = 0;
  newFile_ = false;
  SetOpen(false);
  ClearPassword();
}

// Uses the held password or asks the event once; without a handler the empty text is tried. A
// mismatch wipes it, so the next opening asks again.
TDigest TQDB::CheckPassword(const TDigest& stored) {
  if (password_.empty()) {
    TPassword given;
    given.reserve(kMaxPasswordLength);
    try {
      if (OnDemandPassword) OnDemandPassword(*this, given);
    } catch (...) {
      WipePassword(given);
      throw;
    }
    password_.assign(given, 0, std::min(given.size(), kMaxPasswordLength));
    WipePassword(given);
  }
  TDigest key = PasswordKey(password_);
  if (StoredDigest(key) == stored) return key;
  ClearPassword();
  throw EQDBInvalidPW(std::string(kMsgInvalidPassword));
}

void TQDB::SetPassword(std::string_view password) {
  RequireOpen();
  // Data begun in place already stands unscrambled in the new file, and packing only appends the
  // index, so a password comes too late; an empty one passes.
  if (working_.DataInPlace && !password.empty()) {
    throw EQDBFileError(platform::FormatMessage(kMsgNotValid, fileName_));
  }
  // Wiping first covers the whole buffer; assigning "abc" over a longer password would leave its
  // tail in memory.
  ClearPassword();
  password_.assign(password.substr(0, kMaxPasswordLength));
}

void TQDB::ClearPassword() noexcept {
  WipePassword(password_);
}

void TQDB::RequireOpen() const {
  if (!open_) throw EQDBNoFile(std::string(kMsgNoFile));
}

// An assigned handler replaces the exception, so control returns and the caller must itself skip
// the refused operation; the two warnings below work alike.
void TQDB::WarnReadOnlyOrRaise() {
  if (WarnReadOnly) return WarnReadOnly(*this);
  throw EQDBReadOnly(platform::FormatMessage(kMsgReadOnly, fileName_));
}

void TQDB::WarnNoDataOrRaise() {
  if (WarnNoData) return WarnNoData(*this);
  throw EQDBNoData(platform::FormatMessage(kMsgNoData, fileName_));
}

void TQDB::WarnOutOfBoundsOrRaise() {
  if (WarnOutOfBounds) return WarnOutOfBounds(*this);
  throw EQDBOutOfBounds(std::string(kMsgOutOfBounds));
}

// Same text as for a bad file signature, but raised as an index error.
void TQDB::RaiseNotValidIndex() const {
  throw EQDBIndexError(platform::FormatMessage(kMsgNotValid, fileName_));
}

}  // namespace qdb
