// TQDB against SQLite and LMDB on the same 100,000 items of 2 KiB, each
// added under the decimal text of its number in ascending numbers (so not
// in key order):
//
// - Create: a new file holding every item, made durable. TQDB: AddItem for
//   each, then closing, which writes the file beside the old one, flushes it
//   (fsync), renames it in place and flushes the folder. SQLite: inserts in
//   one transaction and its commit (journal, synchronous=NORMAL). LMDB: puts
//   in one write transaction and its commit, which by default flushes the
//   data pages and then the meta page (fdatasync each); the folder is then
//   flushed as well, as TQDB does, so that the new file's entry is durable.
// - ReadAll: opening the file and copying every item out. TQDB: GetItem by
//   position, and positions run in key order; the argument is TQDB's item
//   cache size, the default (64 KiB), and 0 as a reader of every item once
//   sets it (the mailbox conversion does), since each item read is otherwise
//   also copied into the cache. LMDB: one read transaction and
//   a cursor in key order, each value copied out of the map as GetItem copies
//   into its stream. SQLite: a select of every key, in ascending numbers.
//
// Each iteration runs every engine once, taking turns at going first, so
// that the load of a shared machine falls on all alike. Counters: each
// engine's mean wall and processor time in ms, the ratios of TQDB's means to
// each peer's (x_lmdb = TQDB time / LMDB time: below 1 is TQDB faster), the
// median of the per-iteration ratios, and after Create the file sizes in MB
// with their ratio (size_x_lmdb = TQDB file / LMDB's data file).
#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "qdb/blocks/Cache.h"

namespace {

constexpr int kItems = 100000;
constexpr int kItemSize = 2048;
// Room for the LMDB file: each 2 KiB value is too large for a leaf page of
// 4 KiB and takes an overflow page of its own, about 410 MB in all.
constexpr size_t kLmdbMapSize = size_t{1} << 30;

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
// One file (MDB_NOSUBDIR) and its lock file beside it.
std::string LmdbPath() {
  return Folder() + "/bench.lmdb";
}

// --- TQDB -------------------------------------------------------------------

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

int64_t ReadAllQdb(int32_t cacheSize) {
  int64_t bytes = 0;
  qdb::TQDB db;
  db.SetCacheSize(cacheSize);
  db.SetReadOnly(true);
  db.SetFileName(QdbPath());
  platform::MemoryStream stream;
  for (int32_t i = 0; i < db.Count(); ++i) {
    db.SetItemIndex(i);
    db.GetItem(stream);
    bytes += stream.Size();
  }
  db.SetFileName("");
  return bytes;
}

// --- SQLite -----------------------------------------------------------------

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

int64_t ReadAllSqlite() {
  int64_t bytes = 0;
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
      copy.assign(data, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
      bytes += static_cast<int64_t>(copy.size());
    }
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return bytes;
}

// --- LMDB -------------------------------------------------------------------

void CheckLmdb(int rc) {
  if (rc != MDB_SUCCESS) throw std::runtime_error(mdb_strerror(rc));
}

// An environment over the one file, closed on every way out.
class LmdbEnv {
 public:
  explicit LmdbEnv(unsigned flags) {
    CheckLmdb(mdb_env_create(&env_));
    if ((flags & MDB_RDONLY) == 0) CheckLmdb(mdb_env_set_mapsize(env_, kLmdbMapSize));
    CheckLmdb(mdb_env_open(env_, LmdbPath().c_str(), flags | MDB_NOSUBDIR, 0644));
  }
  ~LmdbEnv() { mdb_env_close(env_); }
  LmdbEnv(const LmdbEnv&) = delete;
  LmdbEnv& operator=(const LmdbEnv&) = delete;
  MDB_env* get() const { return env_; }

 private:
  MDB_env* env_ = nullptr;
};

void CreateLmdb() {
  platform::DeleteFile(LmdbPath());
  platform::DeleteFile(LmdbPath() + "-lock");
  LmdbEnv env(0);
  MDB_txn* txn = nullptr;
  CheckLmdb(mdb_txn_begin(env.get(), nullptr, 0, &txn));
  MDB_dbi dbi = 0;
  CheckLmdb(mdb_dbi_open(txn, nullptr, 0, &dbi));
  const auto& payloads = Payloads();
  for (int i = 0; i < kItems; ++i) {
    std::string key = std::to_string(i);
    MDB_val k{key.size(), key.data()};
    MDB_val v{static_cast<size_t>(kItemSize), const_cast<char*>(payloads[i].data())};
    const int rc = mdb_put(txn, dbi, &k, &v, 0);
    if (rc != MDB_SUCCESS) {
      mdb_txn_abort(txn);
      CheckLmdb(rc);
    }
  }
  // Without MDB_NOSYNC the commit returns once its pages are on the disk.
  CheckLmdb(mdb_txn_commit(txn));
  platform::SyncFolder(Folder());
}

int64_t ReadAllLmdb() {
  int64_t bytes = 0;
  LmdbEnv env(MDB_RDONLY);
  MDB_txn* txn = nullptr;
  CheckLmdb(mdb_txn_begin(env.get(), nullptr, MDB_RDONLY, &txn));
  MDB_dbi dbi = 0;
  MDB_cursor* cursor = nullptr;
  int rc = mdb_dbi_open(txn, nullptr, 0, &dbi);
  if (rc == MDB_SUCCESS) rc = mdb_cursor_open(txn, dbi, &cursor);
  std::string copy;
  MDB_val k{};
  MDB_val v{};
  for (MDB_cursor_op op = MDB_FIRST; rc == MDB_SUCCESS; op = MDB_NEXT) {
    rc = mdb_cursor_get(cursor, &k, &v, op);
    if (rc != MDB_SUCCESS) break;
    copy.assign(static_cast<const char*>(v.mv_data), v.mv_size);
    bytes += static_cast<int64_t>(copy.size());
  }
  if (cursor != nullptr) mdb_cursor_close(cursor);
  mdb_txn_abort(txn);
  if (rc != MDB_NOTFOUND) CheckLmdb(rc);
  return bytes;
}

// --- Taking turns -----------------------------------------------------------

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Engine {
  Engine(const char* n, std::function<void()> r) : name(n), run(std::move(r)) {}
  const char* name;
  std::function<void()> run;
  double wall = 0;
  double cpu = 0;
  std::vector<double> walls;
};

// Runs every engine once per iteration, starting one further along each
// time, and reports the counters described at the top.
void RunTakingTurns(benchmark::State& state, std::vector<Engine>& engines) {
  size_t first = 0;
  for (auto _ : state) {
    for (size_t n = 0; n < engines.size(); ++n) {
      Engine& e = engines[(first + n) % engines.size()];
      const double cpuBefore = ProcessorSeconds();
      const auto start = std::chrono::steady_clock::now();
      e.run();
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
      e.wall += wall.count();
      e.cpu += ProcessorSeconds() - cpuBefore;
      e.walls.push_back(wall.count());
    }
    first = (first + 1) % engines.size();
  }
  const auto n = static_cast<double>(state.iterations());
  const Engine& qdb = engines.front();
  for (const Engine& e : engines) {
    const std::string name = e.name;
    state.counters[name + "_ms"] = 1e3 * e.wall / n;
    state.counters[name + "_cpu_ms"] = 1e3 * e.cpu / n;
    if (&e == &qdb) continue;
    std::vector<double> ratios;
    for (size_t i = 0; i < e.walls.size(); ++i) ratios.push_back(qdb.walls[i] / e.walls[i]);
    state.counters["x_" + name] = qdb.wall / e.wall;
    state.counters["x_" + name + "_median"] = Median(ratios);
    state.counters["x_" + name + "_cpu"] = qdb.cpu / e.cpu;
  }
}

double Megabytes(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_Create(benchmark::State& state) {
  Payloads();
  std::vector<Engine> engines{{"qdb", CreateQdb}, {"sqlite", CreateSqlite}, {"lmdb", CreateLmdb}};
  RunTakingTurns(state, engines);
  state.counters["qdb_MB"] = Megabytes(QdbPath());
  state.counters["sqlite_MB"] = Megabytes(SqlitePath());
  state.counters["lmdb_MB"] = Megabytes(LmdbPath());
  state.counters["size_x_sqlite"] = Megabytes(QdbPath()) / Megabytes(SqlitePath());
  state.counters["size_x_lmdb"] = Megabytes(QdbPath()) / Megabytes(LmdbPath());
}

void BM_ReadAll(benchmark::State& state) {
  CreateQdb();
  CreateSqlite();
  CreateLmdb();
  const int64_t expected = int64_t{kItems} * kItemSize;
  bool shortRead = false;
  const auto reading = [&](std::function<int64_t()> read) {
    return [&shortRead, expected, read] { shortRead |= read() != expected; };
  };
  const auto cacheSize = static_cast<int32_t>(state.range(0));
  std::vector<Engine> engines{{"qdb", reading([cacheSize] { return ReadAllQdb(cacheSize); })},
                              {"sqlite", reading(ReadAllSqlite)},
                              {"lmdb", reading(ReadAllLmdb)}};
  RunTakingTurns(state, engines);
  if (shortRead) state.SkipWithError("short read");
}

}  // namespace

BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ReadAll)
    ->ArgName("qdb_cache")
    ->Arg(qdb::TCacheList::kDefaultMaxSize)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

BENCHMARK_MAIN();
