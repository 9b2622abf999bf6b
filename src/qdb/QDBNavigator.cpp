/*
 * Turns a database's state into button states and button clicks into database calls. The database
 * calls Refresh at the end of its state updates, so a click that moves or edits comes back here as
 * new enabled states. The link itself is written by TQDB::SetNavigator, which keeps both pointers
 * in step.
 */
#include "qdb/QDBNavigator.h"

#include "qdb/QDB.h"

namespace qdb {

TQDBNavigator::~TQDBNavigator() {
  if (database_ != nullptr) database_->Notification(this, TOperation::opRemove);
}

// database_ is not assigned here: SetNavigator clears or sets it, and also detaches any navigator
// the new database had before.
void TQDBNavigator::SetDatabase(TQDB* database) {
  if (database_ == database) return;
  if (database_ != nullptr) database_->SetNavigator(nullptr);
  if (database != nullptr) database->SetNavigator(this);
  Refresh();
}

void TQDBNavigator::Refresh() {
  if (database_ == nullptr) return;
  const TQDB& db = *database_;
  // A closed database disables every button, nbRefresh included.
  if (!db.IsOpen()) {
    enabled_.fill(false);
    return;
  }
  const auto set = [this](TNavigateButton button, bool value) {
    enabled_[static_cast<int>(button)] = value;
  };
  set(TNavigateButton::nbFirst, !db.Bof());
  set(TNavigateButton::nbPrior, !db.Bof());
  set(TNavigateButton::nbNext, !db.Eof());
  set(TNavigateButton::nbLast, !db.Eof());
  set(TNavigateButton::nbInsert, !db.ReadOnly() && !db.Inserting());
  set(TNavigateButton::nbDelete, !db.ReadOnly() && db.Count() > 0);
  set(TNavigateButton::nbEdit,
      !db.ReadOnly() && !db.Editing() && !db.Inserting() && db.Count() > 0);
  set(TNavigateButton::nbPost, db.Editing() || db.Inserting());
  set(TNavigateButton::nbCancel, db.Editing() || db.Inserting());
  set(TNavigateButton::nbRefresh, true);
}

// The enabled states are not consulted, so a front end that wants a disabled button to do nothing
// must check Enabled first.
void TQDBNavigator::Click(TNavigateButton button) {
  if (database_ == nullptr) return;
  TQDB& db = *database_;
  switch (button) {
    case TNavigateButton::nbFirst:
      return db.FirstItem();
    case TNavigateButton::nbPrior:
      return db.PrevItem();
    case TNavigateButton::nbNext:
      return db.NextItem();
    case TNavigateButton::nbLast:
      return db.LastItem();
    case TNavigateButton::nbInsert:
      return db.Insert();
    case TNavigateButton::nbDelete:
      return db.Delete();
    case TNavigateButton::nbEdit:
      return db.Edit();
    case TNavigateButton::nbPost:
      return db.Post();
    case TNavigateButton::nbCancel:
      return db.Cancel();
    case TNavigateButton::nbRefresh:
      return db.Refresh();
  }
}

}  // namespace qdb
