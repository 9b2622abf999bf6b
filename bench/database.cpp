// TQDB against SQLite on the same 100,000 items of 2 KiB: creating a file
// (AddItem and closing / inserts in one transaction and commit) and reading
// every item (opening and GetItem by position / a select of every key).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"

namespace {

// 100,000 items of 2,048 bytes make 204,800,000 bytes of payload in each pass.
constexpr int kItems = 100000;
constexpr int kItemSize = 2048;

// The folder is created on the first call only; both database files lie in it.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string f = platform::SystemTempFolder() + "/bench_database";
    platform::CreateFolder(f);
    return f;
  }();
  return folder;
}

// Built once and shared, so both databases store identical bytes. They stay in memory until the
// program ends, which SQLITE_STATIC in CreateSqlite relies on.
const std::vector<std::string>& Payloads() {
  static const std::vector<std::string> payloads = [] {
    std::mt19937 random(42);
    std::vector<std::string> p(kItems, std::string(kItemSize, '\0'));
    for (auto& item : p) {
      // Keeps the low six bits, so 0xC5 becomes 0x05. Each byte is one of 64 values, which leaves
      // a compressor something to gain.
      for (auto& c : item) c = static_cast<char>(random() & 0x3F);
    }
    return p;
  }();
  return payloads;
}

std::string QdbPath() {
  return Folder() + "/bench.qdb";
}
std::string SqlitePath() {
  return Folder() + "/bench.sqlite";
}

// Deletes the file of the previous pass first, so each pass builds a new database. The keys are
// the same decimal strings as in CreateSqlite.
void CreateQdb() {
  platform::DeleteFile(QdbPath());
  qdb::TQDB db;
  db.SetFileName(QdbPath());
  platform::MemoryStream stream;
  const auto& payloads = Payloads();
  for (int i = 0; i < kItems; ++i) {
    stream.Clear();
    stream.WriteBuffer(payloads[i].data(), kItemSize);
    db.AddItem(stream, std::to_string(i));
  }
  db.SetFileName("");
}

// Accepts the three result codes that mean success, two of which come from sqlite3_step, and
// throws SQLite's message for any other.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

void CreateSqlite() {
  platform::DeleteFile(SqlitePath());
  // A journal left by an interrupted run could otherwise be rolled back into the new database of
  // the same name.
  platform::DeleteFile(SqlitePath() + "-journal");
  sqlite3* db = nullptr;
  Check(sqlite3_open(SqlitePath().c_str(), &db), db);
  Check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
  Check(sqlite3_exec(db, "CREATE TABLE items (key TEXT PRIMARY KEY, data BLOB)", nullptr, nullptr,
                     nullptr),
        db);
  // Without one enclosing transaction, each insert would be committed, and synced, on its own.
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO items VALUES (?, ?)", -1, &insert, nullptr), db);
  const auto& payloads = Payloads();
  for (int i = 0; i < kItems; ++i) {
    const std::string key = std::to_string(i);
    // SQLite must copy the key, since the string dies at the end of this pass while the binding
    // outlasts it. The payload below outlives the statement and needs no copy.
    sqlite3_bind_text(insert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, payloads[i].data(), kItemSize, SQLITE_STATIC);
    Check(sqlite3_step(insert), db);
    // A statement must be reset before new values can be bound to it.
    sqlite3_reset(insert);
  }
  // sqlite3_close refuses to close a connection that still has open statements, so this comes
  // first.
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

void BM_QdbCreate(benchmark::State& state) {
  // Generates the payloads before the loop, so the first pass is not charged for them.
  Payloads();
  for (auto _ : state) CreateQdb();
  state.SetBytesProcessed(state.iterations() * int64_t{kItems} * kItemSize);
}

void BM_SqliteCreate(benchmark::State& state) {
  Payloads();
  for (auto _ : state) CreateSqlite();
  state.SetBytesProcessed(state.iterations() * int64_t{kItems} * kItemSize);
}

void BM_QdbReadAll(benchmark::State& state) {
  // The file is written once, untimed; each pass below opens it anew, so opening counts.
  CreateQdb();
  int64_t bytes = 0;
  for (auto _ : state) {
    qdb::TQDB db;
    db.SetReadOnly(true);
    db.SetFileName(QdbPath());
    platform::MemoryStream stream;
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      db.GetItem(stream);
      bytes += stream.Size();
    }
    db.SetFileName("");
  }
  // Three passes must add up to 614,400,000 bytes; a missing or short item shows up here.
  if (bytes != state.iterations() * int64_t{kItems} * kItemSize) state.SkipWithError("short read");
  state.SetBytesProcessed(bytes);
}

void BM_SqliteReadAll(benchmark::State& state) {
  CreateSqlite();
  int64_t bytes = 0;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(SqlitePath().c_str(), &db), db);
    sqlite3_stmt* select = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT data FROM items WHERE key = ?", -1, &select, nullptr), db);
    std::string copy;
    for (int i = 0; i < kItems; ++i) {
      const std::string key = std::to_string(i);
      sqlite3_bind_text(select, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(select) == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(select, 0));
        // The blob's pointer is valid only until the statement is stepped or reset, so the data is
        // copied out, as GetItem fills a stream.
        copy.assign(data, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        bytes += static_cast<int64_t>(copy.size());
      }
      sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  if (bytes != state.iterations() * int64_t{kItems} * kItemSize) state.SkipWithError("short read");
  state.SetBytesProcessed(bytes);
}

}  // namespace

// A fixed three passes, so the library does not choose the number itself and both databases do
// equal work.
BENCHMARK(BM_QdbCreate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteCreate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QdbReadAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteReadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
