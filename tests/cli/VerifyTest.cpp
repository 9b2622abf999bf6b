// "--verify": a destination that runs wrote is proved to hold every message
// of the source as a run makes it; what is missing or changed is named, what
// came from elsewhere fails nothing, and nothing is written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "mail/PayloadFields.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/ExpectLines.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::ExpectLines;
using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::SnapshotTree;
using testing_support::TempFolder;

// The item of a 3.6 mailbox at `index`, changed by `change` and written back.
void ChangeItem(const std::string& mailbox, int32_t index,
                const std::function<void(std::string&)>& change) {
  qdb::TQDB dest;
  dest.SetFileName(mailbox);
  platform::MemoryStream item;
  dest.SetItemIndex(index);
  dest.GetItem(item);
  const std::string key = dest.KeyAt(index);
  std::string payload(item.View());
  change(payload);
  dest.SetItemIndex(index);
  dest.Delete();
  platform::MemoryStream changed;
  changed.Write(payload.data(), static_cast<int64_t>(payload.size()));
  changed.SetPosition(0);
  dest.AddItem(changed, key);
  dest.SetFileName("");
}

// The key of the source mailbox's message at `index`.
std::string SourceKeyAt(const std::string& mailbox, int32_t index) {
  qdb::TQDB source;
  source.SetReadOnly(true);
  source.SetFileName(mailbox);
  const std::string key = source.KeyAt(index);
  source.SetFileName("");
  return key;
}

// The index of the item under `key`.
int32_t IndexOfKey(const std::string& mailbox, const std::string& key) {
  qdb::TQDB dest;
  dest.SetReadOnly(true);
  dest.SetFileName(mailbox);
  const int32_t index = dest.IndexOfKey(key);
  dest.SetFileName("");
  return index;
}

// The offset in `payload` of the first byte of its field `name`.
size_t FieldOffset(const std::string& payload, const std::string& name) {
  const auto fields = mail::SplitPayload(payload);
  EXPECT_TRUE(fields.has_value());
  for (const auto& field : *fields) {
    if (field.name == name && !field.bytes.empty()) {
      return static_cast<size_t>(field.bytes.data() - payload.data());
    }
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// The index of the first item of `mailbox` whose payload has the field `name`.
int32_t ItemWithField(const std::string& mailbox, const std::string& name) {
  qdb::TQDB dest;
  dest.SetReadOnly(true);
  dest.SetFileName(mailbox);
  platform::MemoryStream item;
  for (int32_t i = 0; i < dest.Count(); ++i) {
    item.SetSize(0);
    dest.SetItemIndex(i);
    dest.GetItem(item);
    const auto fields = mail::SplitPayload(item.View());
    if (!fields) continue;
    for (const auto& field : *fields) {
      if (field.name == name) {
        dest.SetFileName("");
        return i;
      }
    }
  }
  ADD_FAILURE() << "no item with " << name;
  return 0;
}

class VerifyTest : public testing::Test {
 protected:
  // Three mailboxes of 50 messages: Inbox, Sent and Archive.fld/Box2; every
  // fifth message names attachment files.
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 150;
    options.mailboxes = 3;
    options.attachments = true;
    sample::WriteInstallation(source_, options);
    platform::CreateFolder(tmp_);
    testing_support::SetEnvironment("TMPDIR", tmp_);
    const auto run = RunProgram(CliProgram(), {"--quiet", source_, dest_});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }
  void TearDown() override { testing_support::SetEnvironment("TMPDIR", ""); }

  // `--verify`, which must leave every file as it was and no working file
  // in the temporary folder.
  testing_support::ProgramResult Verify(const std::string& dest = "") {
    const std::string before = SnapshotTree(temp_.Path());
    auto result = RunProgram(CliProgram(), {"--verify", source_, dest.empty() ? dest_ : dest});
    EXPECT_EQ(SnapshotTree(temp_.Path()), before) << "--verify wrote";
    return result;
  }
  std::string Inbox() const { return source_ + NativePath("/Mail/Inbox.trm"); }
  std::string Converted(const char* name) const {
    return dest_ + NativePath(std::string("/Mail/Work/") + name + ".kmx");
  }

  TempFolder temp_;
  std::string source_ = temp_ / "src";
  std::string dest_ = temp_ / "out";
  std::string tmp_ = temp_ / "tmp";
};

TEST_F(VerifyTest, ASoundMigrationIsVerifiedWithItsCounts) {
  const auto result = Verify();
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
  ExpectLines(result.out,
              {"Mailboxes: 3 (150 messages)\n",
               "  " + Inbox() + ": 50 of 50 messages in place in " + Converted("Inbox") + "\n",
               "Verified: all 150 messages of 3 mailboxes are in the destination.\n"});
  EXPECT_EQ(result.out.find("from elsewhere"), std::string::npos) << result.out;
}

TEST_F(VerifyTest, EachDamageIsNamedAndFails) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> named;
    std::string last;
  };
  const std::string inbox = Converted("Inbox");
  const std::string sent = source_ + NativePath("/Mail/Sent.trm");
  const std::string inboxHead = "  " + Inbox() + ": ";
  // A run writes message N of the source under the key "N - 1".
  const std::string key7 = SourceKeyAt(Inbox(), 7);
  const std::string key3 = SourceKeyAt(Inbox(), 3);
  const std::string key1 = SourceKeyAt(Inbox(), 1);
  const std::vector<Case> cases = {
      {"a message deleted",
       [&] {
         qdb::TQDB dest;
         dest.SetFileName(inbox);
         const int32_t at = dest.IndexOfKey("7");
         ASSERT_GE(at, 0);
         dest.SetItemIndex(at);
         dest.Delete();
         dest.SetFileName("");
       },
       {inboxHead + "49 of 50 messages in place in " + inbox + "\n",
        "    message 8 (key \"" + key7 + "\") is missing\n"},
       "Verification failed: 1 message is missing.\n"},
      {"a byte of a body changed",
       [&] {
         ChangeItem(inbox, IndexOfKey(inbox, "3"), [](std::string& payload) {
           payload[FieldOffset(payload, "trailing lines") + 5] ^= 1;
         });
       },
       {inboxHead + "49 of 50 messages in place in " + inbox + "\n",
        "    message 4 (key \"" + key3 + "\") differs, first in its trailing lines\n"},
       "Verification failed: 1 differs.\n"},
      {"an attachment changed",
       [&] {
         ChangeItem(inbox, ItemWithField(inbox, "attachment 1 bytes"), [](std::string& payload) {
           payload[FieldOffset(payload, "attachment 1 bytes")] ^= 1;
         });
       },
       {"differs, first in its attachment 1 bytes\n"},
       "Verification failed: 1 differs.\n"},
      {"a mailbox removed",
       [&] { ASSERT_TRUE(platform::DeleteFile(Converted("Archive.fld/Box2"))); },
       {"  " + source_ + NativePath("/Mail/Archive.fld/Box2.trm") + ": the destination mailbox " +
        Converted("Archive.fld/Box2") + " is missing\n"},
       "Verification failed: 1 mailbox is missing.\n"},
      {"a source message that cannot be read since the run",
       [&] { ChangeItem(Inbox(), 1, [](std::string& payload) { payload = "too\r\nshort\r\n"; }); },
       {inboxHead + "49 of 50 messages in place in " + inbox + ", 1 message from elsewhere\n",
        " in message 2 (key \"" + key1 + "\"): it cannot be read now, and no run passed it over\n"},
       "Verification failed: 1 message cannot be read in the source.\n"},
      {"a source damaged",
       [&] { testing_support::WriteFile(sent, "not a mailbox"); },
       {"  " + sent + ": the source cannot be read: "},
       "Verification failed: 1 mailbox could not be read.\n"},
  };
  const std::string box2 = Converted("Archive.fld/Box2");
  const std::string soundInbox = ReadFile(inbox);
  const std::string soundBox2 = ReadFile(box2);
  const std::string soundSent = ReadFile(sent);
  const std::string soundSourceInbox = ReadFile(Inbox());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    test.damage();
    const auto result = Verify();
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    ExpectLines(result.out, test.named);
    EXPECT_TRUE(
        result.out.size() > test.last.size() &&
        result.out.compare(result.out.size() - test.last.size(), test.last.size(), test.last) == 0)
        << result.out;
    // Back to the sound destination for the next case.
    testing_support::WriteFile(inbox, soundInbox);
    testing_support::WriteFile(box2, soundBox2);
    testing_support::WriteFile(sent, soundSent);
    testing_support::WriteFile(Inbox(), soundSourceInbox);
  }
}

// A message that could not be read when the run converted its mailbox was
// passed over, as the destination's record says: that fails nothing.
TEST_F(VerifyTest, MessagesTheRunPassedOverFailNothing) {
  const std::string inbox = Converted("Inbox");
  ASSERT_TRUE(platform::DeleteFile(inbox));
  const std::string key1 = SourceKeyAt(Inbox(), 1);
  ChangeItem(Inbox(), 1, [](std::string& payload) { payload = "too\r\nshort\r\n"; });
  const auto run = RunProgram(CliProgram(), {"--quiet", source_, dest_});
  ASSERT_EQ(run.exitStatus, 1) << run.out << run.err;
  ASSERT_NE(run.err.find("the message could not be read and was not converted"), std::string::npos)
      << run.err;

  const auto result = Verify();
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
  ExpectLines(
      result.out,
      {"Mailboxes: 3 (150 messages)\n",
       "  " + Inbox() + ": 49 of 50 messages in place in " + inbox + "\n",
       " in message 2 (key \"" + key1 + "\"): the run passed it over, as it could not be read\n",
       "Verified: all 149 messages of 3 mailboxes are in the destination; 1 message that "
       "could not be read was passed over by the run.\n"});
}

TEST_F(VerifyTest, MessagesFromElsewhereFailNothing) {
  const std::string inbox = Converted("Inbox");
  {
    qdb::TQDB dest;
    dest.SetFileName(inbox);
    platform::MemoryStream item;
    dest.SetItemIndex(0);
    dest.GetItem(item);
    // A copy of a converted message, and a message a user wrote in 3.6.
    item.SetPosition(0);
    dest.AddItem(item, "copy");
    platform::MemoryStream other;
    other.Write("not a converted message", 23);
    other.SetPosition(0);
    dest.AddItem(other, "written");
    dest.SetFileName("");
  }
  const auto result = Verify();
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
  ExpectLines(result.out, {"  " + Inbox() + ": 50 of 50 messages in place in " + inbox +
                               ", 2 messages from elsewhere\n",
                           "Verified: all 150 messages of 3 mailboxes are in the destination.\n"});
}

TEST_F(VerifyTest, ADestinationThatDoesNotExistFails) {
  const auto result = Verify(temp_ / "nowhere");
  EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
  ExpectLines(result.out, {"Verification failed: the destination does not exist, 3 mailboxes "
                           "are missing.\n"});
}

}  // namespace

namespace {

TEST(VerifyProtected, ProtectedMailboxesAreReadWithThePasswordFile) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 12;
  options.mailboxes = 2;
  options.password = "sesame";
  const std::string source = temp / "src";
  sample::WriteInstallation(source, options);
  const std::string password = temp / "password.txt";
  testing_support::WriteFile(password, "sesame\n");
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "written protected" : "written without protection");
    const std::string dest = temp / (keep ? "kept" : "lost");
    std::vector<std::string> run{"--quiet", "--password-file", password, source, dest};
    if (keep) run.insert(run.begin(), "--keep-protection");
    ASSERT_EQ(RunProgram(CliProgram(), run).exitStatus, 0);
    const auto verified =
        RunProgram(CliProgram(), {"--verify", "--password-file", password, source, dest});
    EXPECT_EQ(verified.exitStatus, 0) << verified.out << verified.err;
    ExpectLines(verified.out,
                {"Verified: all 12 messages of 2 mailboxes are in the destination.\n"});
    // Without the password the sources cannot be read, and that fails.
    const auto unread = RunProgram(CliProgram(), {"--verify", source, dest}, "\n");
    EXPECT_EQ(unread.exitStatus, 1) << unread.out << unread.err;
    ExpectLines(unread.out, {"2 mailboxes could not be read.\n"});
  }
}

}  // namespace

namespace {

TEST(VerifyOptions, TheAccountIsChosenAsForARunAndCheckExcludesIt) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 10;
  options.mailboxes = 2;
  const std::string source = temp / "src";
  const std::string dest = temp / "out";
  sample::WriteInstallation(source, options);
  ASSERT_EQ(RunProgram(CliProgram(), {"--quiet", "--account", "Home", source, dest}).exitStatus, 0);

  const auto home = RunProgram(CliProgram(), {"--verify", "--account", "Home", source, dest});
  EXPECT_EQ(home.exitStatus, 0) << home.out << home.err;
  ExpectLines(home.out, {"Verified: all 10 messages of 2 mailboxes are in the destination.\n"});
  // The first account, where nothing was converted.
  const auto work = RunProgram(CliProgram(), {"--verify", source, dest});
  EXPECT_EQ(work.exitStatus, 1) << work.out << work.err;
  ExpectLines(work.out, {NativePath("/Mail/Work/Inbox.kmx is missing\n"),
                         "Verification failed: 2 mailboxes are missing.\n"});

  EXPECT_EQ(RunProgram(CliProgram(), {"--verify", "--check", source, dest}).exitStatus, 2);
  EXPECT_EQ(RunProgram(CliProgram(), {"--verify", "--account", "Nobody", source, dest}).exitStatus,
            2);
}

}  // namespace

namespace {

// A damaged mailbox that a run rescued is rescued again, as the run did, and
// its rescued messages are looked for; the rescue's file does not stay.
TEST(VerifyRescued, TheBundledSampleVerifiesWithItsDamagedMailbox) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR, temp / "samples");
  const std::string tmp = temp / "tmp";
  platform::CreateFolder(tmp);
  testing_support::SetEnvironment("TMPDIR", tmp);
  struct ResetTmp {
    ~ResetTmp() { testing_support::SetEnvironment("TMPDIR", ""); }
  } resetTmp;
  const std::string source = temp / NativePath("samples/tr35");
  const std::string dest = temp / "tr36";
  const std::string password = temp / NativePath("samples/tr35-password.txt");
  // The messages name their attachments relative to the repository's layout.
  const auto run = RunProgram(CliProgram(), {"--quiet", "--password-file", password, source, dest},
                              "", temp.Path());
  ASSERT_LE(run.exitStatus, 1) << run.out << run.err;
  ASSERT_NE(run.err.find("Damaged.trm is damaged: 2 messages rescued"), std::string::npos)
      << run.err;

  const auto verify = [&] {
    const std::string before = SnapshotTree(temp.Path());
    auto result = RunProgram(CliProgram(), {"--verify", "--password-file", password, source, dest},
                             "", temp.Path());
    EXPECT_EQ(SnapshotTree(temp.Path()), before) << "--verify wrote or left a file";
    return result;
  };
  const std::string damaged = source + NativePath("/Mail/Damaged.trm");
  const std::string rescuedInto = dest + NativePath("/Mail/Work/Damaged.kmx");
  const auto sound = verify();
  EXPECT_EQ(sound.exitStatus, 0) << sound.out << sound.err;
  ExpectLines(sound.out,
              {"Mailboxes: 7 (19 messages)\n", "Of these, rescued from damaged files: 1\n",
               "  " + damaged + ": 2 of 2 messages in place in " + rescuedInto + "\n",
               "    " + damaged + " is damaged: 2 messages rescued, 0 could not be read",
               "Verified: all 19 messages of 7 mailboxes are in the destination.\n"});

  // The rescued messages are compared as the run made them.
  ChangeItem(rescuedInto, 1,
             [](std::string& payload) { payload[FieldOffset(payload, "trailing lines")] ^= 1; });
  const auto changed = verify();
  EXPECT_EQ(changed.exitStatus, 1) << changed.out << changed.err;
  ExpectLines(changed.out,
              {"  " + damaged + ": 1 of 2 messages in place in " + rescuedInto + "\n",
               "differs, first in its trailing lines\n", "Verification failed: 1 differs.\n"});
}

TEST(VerifyRescued, AProtectedDamagedMailboxIsRescuedWithItsPassword) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 40;
  options.mailboxes = 2;
  options.password = "sesame";
  const std::string source = temp / "src";
  const std::string dest = temp / "out";
  sample::WriteInstallation(source, options);
  const std::string inbox = source + NativePath("/Mail/Inbox.trm");
  const std::string bytes = ReadFile(inbox);
  testing_support::WriteFile(inbox, bytes.substr(0, bytes.size() * 6 / 10));
  const std::string password = temp / "password.txt";
  testing_support::WriteFile(password, "sesame\n");
  const auto run = RunProgram(CliProgram(), {"--quiet", "--password-file", password, source, dest});
  ASSERT_LE(run.exitStatus, 1) << run.out << run.err;
  ASSERT_NE(run.err.find(inbox + " is damaged: "), std::string::npos) << run.err;

  const auto verified =
      RunProgram(CliProgram(), {"--verify", "--password-file", password, source, dest});
  EXPECT_EQ(verified.exitStatus, 0) << verified.out << verified.err;
  ExpectLines(verified.out, {"    " + inbox + " is damaged: ",
                             "Of these, rescued from damaged files: 1\n", "Verified: all "});
  // Without the password nothing of it can be rescued, and that fails.
  const auto unread = RunProgram(CliProgram(), {"--verify", source, dest}, "\n");
  EXPECT_EQ(unread.exitStatus, 1) << unread.out << unread.err;
  ExpectLines(unread.out, {"  " + inbox + ": the source cannot be read: "});
}

}  // namespace
