// Two migrations of different installations into one destination at the
// same time. One destination takes one run at a time: the second is refused
// before it writes anything, and running it again once the first has ended
// completes it, with a "Mailboxes.txt" that names every mailbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SampleWriter.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/MailboxContents.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::ProgramResult;
using testing_support::TempFolder;

constexpr int kSecondsPerRun = 120;
constexpr const char* kInUse = "is in use by another migration";

// The messages of a mailbox, masked and sorted: two runs may write their
// sets in either order.
std::string DescribeMailbox(const std::string& path) {
  qdb::TQDB mailbox;
  mailbox.SetReadOnly(true);
  mailbox.SetFileName(path);
  std::vector<std::string> items;
  platform::MemoryStream item;
  for (int32_t i = 0; i < mailbox.Count(); ++i) {
    mailbox.SetItemIndex(i);
    item.Clear();
    mailbox.GetItem(item);
    items.push_back(testing_support::MaskBoundaries(item.View()));
  }
  const int32_t records = mailbox.InternalCount();
  mailbox.SetFileName("");
  std::sort(items.begin(), items.end());
  std::string description =
      std::to_string(items.size()) + " items, " + std::to_string(records) + " records\n";
  for (const auto& text : items) description += text + "\n";
  return description;
}

// Every file of a destination: mailboxes as above, other files byte for byte.
std::map<std::string, std::string> DescribeDestination(const std::string& folder) {
  return testing_support::DescribeDestination(folder, DescribeMailbox,
                                              [](const std::string& bytes) { return bytes; });
}

std::string Describe(const ProgramResult& run) {
  return "exit " + std::to_string(run.exitStatus) + (run.timedOut ? " (timed out)" : "") + "\n" +
         run.out + run.err;
}

bool SaidInUse(const ProgramResult& run) {
  return run.out.empty() && run.err.find(kInUse) != std::string::npos;
}

TEST(Contention, TwoMigrationsIntoOneDestinationLoseNoMessage) {
  TempFolder temp;
  std::vector<std::string> sources;
  for (const uint64_t seed : {11u, 22u}) {
    sample::SampleOptions options;
    options.seed = seed;
    options.messages = 1200;
    options.mailboxes = 3;
    sources.push_back(temp / ("tr35-" + std::to_string(seed)));
    sample::WriteInstallation(sources.back(), options);
  }
  // The two runs one after the other, in either order. "Mailboxes.txt" lists
  // the mailboxes as the run that wrote it last converted them.
  std::vector<std::map<std::string, std::string>> orders;
  for (const bool reversed : {false, true}) {
    const std::string reference = temp / (reversed ? "reversed/" : "reference/");
    for (size_t i = 0; i < sources.size(); ++i) {
      const auto& source = sources[reversed ? sources.size() - 1 - i : i];
      const auto run = testing_support::RunProgramWithin(kSecondsPerRun, CliProgram(),
                                                         {"-q", source, reference});
      ASSERT_EQ(run.exitStatus, 0) << Describe(run);
    }
    orders.push_back(DescribeDestination(reference));
  }
  const auto& expected = orders[0];
  ASSERT_GE(expected.size(), 3u);
  ASSERT_NE(orders[0].at("Mailboxes.txt"), orders[1].at("Mailboxes.txt"));

  int roundsInUse = 0;
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string dest = temp / ("tr36-" + std::to_string(round) + "/");
    std::vector<ProgramResult> runs(sources.size());
    {
      std::vector<std::thread> threads;
      for (size_t i = 0; i < sources.size(); ++i) {
        threads.emplace_back([&, i] {
          runs[i] = testing_support::RunProgramWithin(kSecondsPerRun, CliProgram(),
                                                      {"-q", sources[i], dest});
        });
      }
      for (auto& thread : threads) thread.join();
    }
    for (size_t i = 0; i < sources.size(); ++i) {
      if (runs[i].exitStatus == 0) continue;
      // Only the destination in use may refuse a run, and running it again completes it.
      EXPECT_TRUE(runs[i].exitStatus == 2 && SaidInUse(runs[i])) << Describe(runs[i]);
      ++roundsInUse;
      const auto again =
          testing_support::RunProgramWithin(kSecondsPerRun, CliProgram(), {"-q", sources[i], dest});
      EXPECT_EQ(again.exitStatus, 0) << Describe(again);
    }
    auto found = DescribeDestination(dest);
    const auto more =
        testing_support::RunProgramWithin(kSecondsPerRun, CliProgram(), {"-q", sources[0], dest});
    EXPECT_EQ(more.exitStatus, 0) << Describe(more);
    // One more run finds everything converted and changes no mailbox; the
    // list then holds the counts this run gave.
    for (const auto& [name, description] : DescribeDestination(dest)) {
      if (name == "Mailboxes.txt") {
        EXPECT_TRUE(description == orders[0].at(name) || description == orders[1].at(name))
            << description;
      } else {
        EXPECT_TRUE(found.count(name) == 1 && found.at(name) == description)
            << "one more run changed " << name;
      }
    }
    EXPECT_EQ(found.size(), expected.size()) << testing_support::ListTree(dest);
    for (const auto& [name, description] : expected) {
      const auto it = found.find(name);
      if (it == found.end()) {
        ADD_FAILURE() << name << " is missing";
      } else if (name == "Mailboxes.txt") {
        EXPECT_TRUE(it->second == orders[0].at(name) || it->second == orders[1].at(name))
            << it->second;
      } else {
        // A mailbox's first line (its counts) shows what went wrong, the whole of it would not.
        const bool mailbox = name.size() > 4 && name.substr(name.size() - 4) == ".kmx";
        EXPECT_EQ(it->second.substr(0, mailbox ? it->second.find('\n') : std::string::npos),
                  description.substr(0, mailbox ? description.find('\n') : std::string::npos))
            << name;
        EXPECT_TRUE(it->second == description) << name << " differs in its contents";
      }
    }
  }
  std::cout << "runs refused, the destination in use: " << roundsInUse << "\n";
}

}  // namespace
