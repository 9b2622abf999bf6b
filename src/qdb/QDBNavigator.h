// A minimal navigator: the enabled states of the ten buttons that browse and
// edit a TQDB, following the database's state whenever it refreshes them.
// It has no drawing of its own; a front end shows the states.
//
// The navigator and its database refer to each other: linking one links the
// other, and destroying either unlinks it. Not thread-safe.
#pragma once

#include <array>

namespace qdb {

class TQDB;

enum class TNavigateButton {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh,
};
inline constexpr int kNavigateButtonCount = 10;

class TQDBNavigator {
 public:
  TQDBNavigator() = default;
  // Sends the removal notification to the linked database.
  ~TQDBNavigator();
  TQDBNavigator(const TQDBNavigator&) = delete;
  TQDBNavigator& operator=(const TQDBNavigator&) = delete;

  TQDB* Database() const { return database_; }
  // Links this navigator to `database` (or unlinks it with nullptr) and refreshes.
  void SetDatabase(TQDB* database);

  bool Enabled(TNavigateButton button) const { return enabled_[static_cast<int>(button)]; }
  // Recomputes the enabled states from the linked database.
  void Refresh();
  // Runs the operation behind a button on the linked database.
  void Click(TNavigateButton button);

 private:
  friend class TQDB;
  TQDB* database_ = nullptr;
  std::array<bool, kNavigateButtonCount> enabled_{};
};

}  // namespace qdb
