// Moving through the items of an open TQDB, deleting the current one, the
// editing states and the navigator link.
#include "qdb/QDB.h"
#include "qdb/QDBFormat.h"
#include "qdb/QDBNavigator.h"

namespace qdb {

bool TQDB::Passes(int32_t index) const {
  return MatchKey(mainIndex_.Strings(index), filter_);
}

// If no key passes the filter, i ends at count_, which SetItemIndex rejects as out of bounds, so
// the current item stays where it was. LastItem meets the same case with -1.
void TQDB::FirstItem() {
  bof_ = true;
  eof_ = false;
  int32_t i = 0;
  if (filtered_) {
    while (i < count_ && !Passes(i)) ++i;
  }
  SetItemIndex(i);
  UpdateState();
}

void TQDB::LastItem() {
  bof_ = false;
  eof_ = true;
  int32_t i = count_ - 1;
  if (filtered_) {
    while (i >= 0 && !Passes(i)) --i;
  }
  SetItemIndex(i);
  UpdateState();
}

// Running out of items keeps the current one and sets eof_. With three unfiltered items, moving
// from 1 to 2 already sets eof_ through UpdateState; with a filter and no aggressive update, only
// a further call that finds nothing sets it. PrevItem mirrors this with bof_.
void TQDB::NextItem() {
  bof_ = false;
  eof_ = false;
  int32_t i = itemIndex_ + 1;
  if (filtered_) {
    while (i < count_ && !Passes(i)) ++i;
  }
  if (i < count_) {
    SetItemIndex(i);
  } else {
    eof_ = true;
  }
  UpdateState();
}

void TQDB::PrevItem() {
  bof_ = false;
  eof_ = false;
  int32_t i = itemIndex_ - 1;
  if (filtered_) {
    while (i >= 0 && !Passes(i)) --i;
  }
  if (i >= 0) {
    SetItemIndex(i);
  } else {
    bof_ = true;
  }
  UpdateState();
}

// Unfiltered, both flags follow from the position alone, and an empty list gives false for both.
// Filtered, the flags set by the move methods stand, and the aggressive scan can only turn them
// on; it may test every key on either side.
void TQDB::UpdateState() {
  if (!filtered_) {
    bof_ = count_ > 0 && itemIndex_ == 0;
    eof_ = count_ > 0 && itemIndex_ == count_ - 1;
  } else if (aggressiveUpdate_) {
    bool before = false;
    for (int32_t i = itemIndex_ - 1; i >= 0 && !before; --i) before = Passes(i);
    if (!before) bof_ = true;
    bool after = false;
    for (int32_t i = itemIndex_ + 1; i < count_ && !after; ++i) after = Passes(i);
    if (!after) eof_ = true;
  }
  if (navigator_ != nullptr) navigator_->Refresh();
}

void TQDB::Delete() {
  RequireOpen();
  if (readOnly_) return WarnReadOnlyOrRaise();
  if (count_ == 0) return WarnNoDataOrRaise();
  editing_ = false;
  inserting_ = false;
  // The key is copied because the cache and the byte count need it and the entry is about to be
  // freed.
  const std::string key = mainIndex_.Strings(itemIndex_);
  cache_.Remove(key);
  mainIndex_.FreeAndDelete(itemIndex_);
  indexBytes_ -= static_cast<int64_t>(key.size()) + kEntryOverhead;
  // The item before the deleted one becomes current: deleting 3 moves to 2. Deleting 0 leaves the
  // index at 0, now the former second item.
  if (itemIndex_ > 0) {
    // The setter checks against Count, which still counts the deleted item.
    SetItemIndex(itemIndex_ - 1);
  }
  count_ = mainIndex_.Count();
  Notify(OnDeleted);
  UpdateState();
}

void TQDB::Edit() {
  editing_ = true;
  UpdateState();
}

void TQDB::Insert() {
  inserting_ = true;
  UpdateState();
}

// Post and Cancel both just leave the editing states; neither stores nor restores item data.
void TQDB::Post() {
  editing_ = false;
  inserting_ = false;
  UpdateState();
}

void TQDB::Cancel() {
  editing_ = false;
  inserting_ = false;
  UpdateState();
}

void TQDB::Refresh() {}

// An empty text turns filtering off. The current item does not move, even if its key fails the new
// filter.
void TQDB::SetFilter(std::string_view value) {
  filter_ = std::string(value.substr(0, value.find('\0'))).substr(0, 255);
  filtered_ = !filter_.empty();
}

// The stored matcher captures this, so it is valid only as long as this object stays at its
// address.
void TQDB::SetUseGrepMatch(bool value) {
  useGrepMatch_ = value;
  if (value) {
    matchKey_ = [this](std::string_view key, std::string_view pattern) {
      return GrepKeyMatch(key, pattern);
    };
  } else {
    matchKey_ = [this](std::string_view key, std::string_view pattern) {
      return SimpleKeyMatch(key, pattern);
    };
  }
}

// Both ends of the link are set directly rather than through SetDatabase, which would call back
// here. A navigator taken from another database is first detached there, so no two databases point
// at it.
void TQDB::SetNavigator(TQDBNavigator* navigator) {
  if (navigator_ == navigator) return;
  TQDBNavigator* previous = navigator_;
  navigator_ = navigator;
  if (previous != nullptr && previous->database_ == this) previous->database_ = nullptr;
  if (navigator != nullptr) {
    if (navigator->database_ != nullptr && navigator->database_ != this) {
      navigator->database_->navigator_ = nullptr;
    }
    navigator->database_ = this;
    navigator->Refresh();
  }
}

void TQDB::Notification(TQDBNavigator* component, TOperation operation) {
  // Clearing navigator_ keeps UpdateState from calling a destroyed navigator; a notice about any
  // other component is ignored.
  if (operation == TOperation::opRemove && component == navigator_) {
    navigator_ = nullptr;
    component->database_ = nullptr;
  }
}

}  // namespace qdb
