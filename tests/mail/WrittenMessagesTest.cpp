// The check of a new mailbox file against the messages written into it: it
// passes only when the file gives back every message, under its key, as
// written, and no more or fewer items.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mail/WrittenMessages.h"
#include "platform/Env.h"
#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/TempFolder.h"

namespace {

using testing_support::TempFolder;

void Add(qdb::TQDB& db, const std::string& key, const std::string& text) {
  platform::MemoryStream item;
  item.Write(text.data(), static_cast<int64_t>(text.size()));
  item.SetPosition(0);
  db.AddItem(item, key);
}

TEST(WrittenMessages, TheFileMustGiveBackEveryMessageAsWritten) {
  struct Case {
    const char* what;
    std::function<void(qdb::TQDB&)> change;  // after the messages are written
    std::string error;                       // empty: the check passes
  };
  const std::vector<Case> cases = {
      {"as written", [](qdb::TQDB&) {}, ""},
      {"one byte changed",
       [](qdb::TQDB& db) {
         db.SetItemIndex(db.IndexOfKey("1"));
         db.Delete();
         Add(db, "1", "secoNd message");
       },
       "the message written under the key \"1\" differs from it"},
      {"one missing, another in its place",
       [](qdb::TQDB& db) {
         db.SetItemIndex(db.IndexOfKey("0"));
         db.Delete();
         Add(db, "x", "first message");
       },
       "lacks the message written under the key \"0\""},
      {"one more item", [](qdb::TQDB& db) { Add(db, "2", "third"); },
       "holds 3 messages instead of 2"},
  };
  for (const char* password : {"", "sesame"}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.what) + (*password ? ", protected" : ""));
      TempFolder temp;
      const std::string path = temp / "Inbox.kmx";
      mail::WrittenMessages written;
      {
        qdb::TQDB db;
        db.SetAddsDefaultExtension(false);
        db.SetFileName(path);
        if (*password) db.SetPassword(password);
        for (const auto& [key, text] :
             {std::pair<std::string, std::string>{"0", "first message"}, {"1", "second message"}}) {
          Add(db, key, text);
          written.Add(key, text);
        }
        test.change(db);
        db.SetFileName("");
      }
      try {
        written.Check(platform::Env::Default(), path, "/dest/Inbox.kmx", password, 2);
        EXPECT_EQ(test.error, "") << "passed";
      } catch (const platform::Exception& error) {
        const std::string text = error.what();
        EXPECT_NE(test.error, "") << text;
        EXPECT_EQ(text.rfind("The mailbox written for /dest/Inbox.kmx was read back and ", 0), 0u)
            << text;
        EXPECT_NE(text.find(test.error), std::string::npos) << text;
      }
    }
  }
}

}  // namespace
