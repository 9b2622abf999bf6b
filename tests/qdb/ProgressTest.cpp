// Progress reports while an index is loaded and while it is written or released.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"

namespace qdbtest {
namespace {

using qdb::TProgressOrigin;
using qdb::TQDB;

// One call of ProgressUpdate. The defaulted comparison lets EXPECT_EQ check a whole vector of
// these, so the order and number of reports count as well as their values.
struct Report {
  int percent;
  TProgressOrigin kind;
  bool operator==(const Report&) const = default;
};

// Counts the turns the windows get.
class PumpCountingEnv : public platform::Env {
 public:
  void ProcessPendingMessages() override { ++pumped; }
  int pumped = 0;
};

class Progress : public QDBTest {
 protected:
  // A file of n ordinary items of one byte each, written directly.
  std::string FileOf(int n) {
    std::vector<std::string> entries;
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(std::to_string(100000 + i));
    // For the sizes used here the keys have six digits each, so they sort as text in the order of
    // their numbers. Walking them backwards stores them in descending order, for n = 3 as 100002,
    // 100001, 100000. Each entry names the same single data byte at offset 0.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) entries.push_back(Entry(*it, 0, 1));
    const std::string path = Path("p" + std::to_string(n) + ".qdb");
    WriteFile(path, DatabaseFile("x", IndexSection(entries)));
    return path;
  }
};

TEST_F(Progress, OpeningReportsEveryTenthThenZero) {
  struct Case {
    int n;
    std::vector<int> percents;
  };
  const Case cases[] = {
      {0, {0}}, {10, {10, 20, 30, 40, 50, 0}}, {1000, {10, 20, 30, 40, 50, 60, 70, 80, 90, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string path = FileOf(c.n);
    std::vector<Report> reports;  // outlives the component, which reports when it closes
    PumpCountingEnv env;
    env.SetTempDirectory(tempFolder_);
    env.SetNamedWorkingFilesOnly(true);
    TQDB db(env);
    db.SetReadOnly(true);
    db.ProgressUpdate = [&](TQDB&, qdb::TPercentage percent, TProgressOrigin kind) {
      reports.push_back({percent, kind});
    };
    db.SetFileName(path);
    const int pumped = env.pumped;
    std::vector<Report> expected;
    for (int p : c.percents) expected.push_back({p, TProgressOrigin::poOpening});
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(pumped, static_cast<int>(c.percents.size()) - 1) << "before each step's report";
  }
}

TEST_F(Progress, ClosingThreeItemsReportsZeroTenTwentyThenZero) {
  for (const bool save : {true, false}) {
    const std::string path =
        MakeDatabase(save ? "c1.qdb" : "c2.qdb", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    std::vector<Report> reports;
    TQDB db(env_);
    db.SetSaveOnClose(save);
    db.SetFileName(path);
    db.ProgressUpdate = [&](TQDB&, qdb::TPercentage percent, TProgressOrigin kind) {
      reports.push_back({percent, kind});
    };
    db.SetFileName("");
    const auto closing = TProgressOrigin::poClosing;
    EXPECT_EQ(reports,
              (std::vector<Report>{{0, closing}, {10, closing}, {20, closing}, {0, closing}}));
  }
}

}  // namespace
}  // namespace qdbtest
