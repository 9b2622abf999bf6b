// Moving through items, deleting, the filter with and without aggressive
// updates, and the navigator's button states.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBNavigator.h"

namespace qdbtest {
namespace {

using qdb::TNavigateButton;
using qdb::TQDB;

// Moves through small databases whose keys have known ranks and checks the position, the Bof and
// Eof states and the number of events after each step. Counters in the event handlers are set back
// to 0 just before the step under test, so that earlier moves don't count. The filter test changes
// filter, matching mode and look-ahead on one open component, so each step depends on the settings
// before it. The last test drives a navigator attached to a component and then destroys the
// navigator first.
class Navigation : public QDBTest {};

TEST_F(Navigation, MovesAndBoundaries) {
  TQDB db(env_);
  db.SetFileName(MakeDatabase("n.qdb", {{"a", "1"}, {"b", "2"}, {"c", "3"}}));
  int navigations = 0;
  db.OnNavigate = [&](TQDB&) { ++navigations; };
  db.FirstItem();
  EXPECT_EQ(db.ItemIndex(), 0);
  EXPECT_TRUE(db.Bof());
  EXPECT_FALSE(db.Eof());
  db.NextItem();
  db.NextItem();
  EXPECT_EQ(db.ItemIndex(), 2);
  EXPECT_TRUE(db.Eof());
  navigations = 0;
  db.NextItem();
  EXPECT_EQ(db.ItemIndex(), 2);
  EXPECT_TRUE(db.Eof());
  EXPECT_EQ(navigations, 0);
  db.PrevItem();
  EXPECT_EQ(db.ItemIndex(), 1);
  EXPECT_FALSE(db.Bof());
  EXPECT_FALSE(db.Eof());

  TQDB empty(env_);
  empty.SetFileName(Path("e.qdb"));
  empty.NextItem();
  empty.PrevItem();
  EXPECT_FALSE(empty.Bof());
  EXPECT_FALSE(empty.Eof());
  EXPECT_THROW(empty.FirstItem(), qdb::EQDBNoData);
}

TEST_F(Navigation, DeleteMovesBackExceptAtTheFirstItem) {
  TQDB db(env_);
  db.SetFileName(MakeDatabase("d.qdb", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}));
  int navigations = 0;
  int deletions = 0;
  db.OnNavigate = [&](TQDB&) { ++navigations; };
  db.OnDeleted = [&](TQDB&) { ++deletions; };
  db.SetItemIndex(0);
  navigations = 0;
  db.Delete();
  EXPECT_EQ(db.Count(), 3);
  EXPECT_EQ(db.ItemIndex(), 0);
  EXPECT_EQ(db.KeyAt(0), "b");
  EXPECT_EQ(navigations, 0);
  db.SetItemIndex(2);
  navigations = 0;
  db.Delete();
  EXPECT_EQ(db.ItemIndex(), 1);
  EXPECT_EQ(navigations, 1);
  EXPECT_EQ(deletions, 2);
  const std::string path = db.FileName();
  db.SetFileName("");
  TQDB check(env_);
  check.SetFileName(path);
  EXPECT_EQ(check.Count(), 2);
  EXPECT_EQ(ItemAt(check, 1), "3");
}

TEST_F(Navigation, FilterAndAggressiveUpdate) {
  TQDB db(env_);
  db.SetFileName(
      MakeDatabase("f.qdb", {{"apple", "1"}, {"banana", "2"}, {"apricot", "3"}, {"cherry", "4"}}));
  // Positions: apple 0, apricot 1, banana 2, cherry 3.
  db.SetItemIndex(3);
  db.SetFilter("ap>");
  EXPECT_EQ(db.ItemIndex(), 3) << "setting a filter does not move";
  db.FirstItem();
  EXPECT_EQ(db.ItemIndex(), 0);
  db.NextItem();
  EXPECT_EQ(db.ItemIndex(), 1);
  EXPECT_FALSE(db.Eof()) << "without aggressive updates the last match is not known";
  db.SetAggressiveUpdate(true);
  db.FirstItem();
  db.NextItem();
  EXPECT_TRUE(db.Eof());
  db.SetFilter("zzz");
  EXPECT_THROW(db.FirstItem(), qdb::EQDBOutOfBounds);
  db.SetUseGrepMatch(true);
  db.SetFilter("an$");
  EXPECT_NO_THROW(db.NextItem());
  db.SetFilter("^ch");
  db.LastItem();
  EXPECT_EQ(db.ItemIndex(), 3);
}

TEST_F(Navigation, NavigatorButtonsFollowTheState) {
  TQDB db(env_);
  auto navigator = std::make_unique<qdb::TQDBNavigator>();
  navigator->SetDatabase(&db);
  EXPECT_EQ(db.Navigator(), navigator.get());
  for (int b = 0; b < qdb::kNavigateButtonCount; ++b) {
    EXPECT_FALSE(navigator->Enabled(static_cast<TNavigateButton>(b))) << "no file: all disabled";
  }
  db.SetFileName(MakeDatabase("v.qdb", {{"a", "1"}, {"b", "2"}}));
  db.FirstItem();
  EXPECT_FALSE(navigator->Enabled(TNavigateButton::nbFirst));
  EXPECT_TRUE(navigator->Enabled(TNavigateButton::nbNext));
  EXPECT_TRUE(navigator->Enabled(TNavigateButton::nbEdit));
  EXPECT_FALSE(navigator->Enabled(TNavigateButton::nbPost));
  navigator->Click(TNavigateButton::nbEdit);
  EXPECT_TRUE(db.Editing());
  EXPECT_FALSE(navigator->Enabled(TNavigateButton::nbEdit));
  EXPECT_TRUE(navigator->Enabled(TNavigateButton::nbPost));
  navigator->Click(TNavigateButton::nbCancel);
  db.SetReadOnly(true);
  EXPECT_FALSE(navigator->Enabled(TNavigateButton::nbDelete));
  EXPECT_FALSE(navigator->Enabled(TNavigateButton::nbInsert));
  EXPECT_TRUE(navigator->Enabled(TNavigateButton::nbRefresh));
  navigator.reset();
  EXPECT_EQ(db.Navigator(), nullptr) << "the removal notification unlinks it";
  db.FirstItem();
}

}  // namespace
}  // namespace qdbtest
