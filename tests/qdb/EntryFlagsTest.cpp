// Entry flags a tool sets (carried through write-back, the bits that say
// how the bytes are stored kept), and the case rule an internal item sets
// at once on a file without ordinary items.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"

namespace qdbtest {
namespace {

using qdb::TIndex;
using qdb::TQDB;

class EntryFlags : public QDBTest {};

TEST_F(EntryFlags, CarriedBitsSurviveAndStorageBitsStay) {
  const std::string path = Path("flags.qdb");
  {
    TQDB db(env_);
    db.SetFileName(path);
    platform::MemoryStream item;
    SetText(item, "payload payload payload");
    db.SetCompression(true);
    db.AddItem(item, "packed");
    db.SetCompression(false);
    db.AddItem(item, "plain");
    // Asked to clear the compressed bit and set the internal one: neither happens.
    db.SetItemFlags(db.IndexOfKey("packed"), 0x100);
    db.SetItemFlags(db.IndexOfKey("plain"), 0x200 | TIndex::kInternal | TIndex::kCompressed);
    db.WriteInternalItem("Note", "n");
    EXPECT_TRUE(db.SetInternalItemFlags("Note", 0x40));
    EXPECT_FALSE(db.SetInternalItemFlags("Missing", 0x40));
    db.SetFileName("");
  }
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(path);
  EXPECT_EQ(db.EntryAt(db.IndexOfKey("packed")).Flags, 0x100 | TIndex::kCompressed);
  EXPECT_EQ(db.EntryAt(db.IndexOfKey("plain")).Flags, 0x200);
  EXPECT_EQ(db.InternalEntryAt(0).Flags, 0x40 | TIndex::kInternal);
  EXPECT_EQ(ItemAt(db, db.IndexOfKey("packed")), "payload payload payload");
  EXPECT_EQ(ItemAt(db, db.IndexOfKey("plain")), "payload payload payload");
  db.SetFileName("");
}

TEST_F(EntryFlags, TheCaseRuleFollowsItsInternalItemWhileThereAreNoItems) {
  TQDB db(env_);
  db.SetFileName(Path("case.qdb"));
  platform::MemoryStream item;
  SetText(item, "x");
  db.WriteInternalItem(qdb::kCaseSensitiveKey, "\x01");
  EXPECT_TRUE(db.KeysCaseSensitive());
  db.AddItem(item, "a");
  db.AddItem(item, "A");
  EXPECT_EQ(db.Count(), 2);
  // With items present the rule changes only from the next opening.
  db.DeleteInternalItem(qdb::kCaseSensitiveKey);
  EXPECT_TRUE(db.KeysCaseSensitive());
  db.SetFileName("");

  TQDB other(env_);
  other.SetFileName(Path("other.qdb"));
  other.WriteInternalItem(qdb::kCaseSensitiveKey, "\x01");
  other.DeleteInternalItem(qdb::kCaseSensitiveKey);
  EXPECT_FALSE(other.KeysCaseSensitive());
  other.AddItem(item, "a");
  EXPECT_THROW(other.AddItem(item, "A"), qdb::EQDBIndexError);
  other.SetFileName("");
}

}  // namespace
}  // namespace qdbtest
