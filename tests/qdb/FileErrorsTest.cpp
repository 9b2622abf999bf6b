// A failed file call names the file the way the database always has and
// then says why, in the system's words.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#endif

#include <functional>

#include "QDBTestSupport.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "platform/OsErrors.h"
#include "qdb/BFStream.h"
#include "qdb/FileErrors.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

class FileErrors : public QDBTest {};

#ifndef _WIN32  // the reasons as the C library words them
TEST_F(FileErrors, EveryFailureCarriesTheSystemsReason) {
  WriteFile(Path("afile"), "x");
  const std::string throughFile = Path("afile") + "/mail.qdb";
  const std::string tooLong = Path(std::string(300, 'n') + ".qdb");
  const std::string inMissingFolder = Path("missing") + "/mail.qdb";
  const auto open = [this](const std::string& path, bool readOnly) {
    return [this, path, readOnly] {
      qdb::TQDB db(env_);
      db.SetReadOnly(readOnly);
      db.SetFileName(path);
    };
  };
  const auto raise = [](int error, const std::string& path) {
    return [error, path] { qdb::RaiseOsFileError(error, path); };
  };
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string message;
  };
  const Case cases[] = {
      {"a folder of the path is a file", open(throughFile, false),
       "Could not find the file " + throughFile + ": Not a directory"},
      {"a name too long", open(tooLong, true),
       "The file " + tooLong + " cannot be used: File name too long"},
      {"a missing folder", open(inMissingFolder, true),
       "Could not find the file " + inMissingFolder + ": No such file or directory"},
      // Denied access is told as such; "in use" is kept for a lock of another program.
      {"a read-only medium", raise(-EROFS, "/ro/x.qdb"),
       "Access to the file /ro/x.qdb was denied: Read-only file system"},
      {"no permission", raise(-EACCES, "/p/x.qdb"),
       "Access to the file /p/x.qdb was denied: Permission denied"},
      {"a lock held", raise(-EWOULDBLOCK, "/l/x.qdb"),
       "The file /l/x.qdb seems to be in use by another program: " +
           platform::OsErrorText(-EWOULDBLOCK)},
      {"a full disk", raise(-ENOSPC, "/d/x.qdb"),
       "The drive holding /d/x.qdb is full: No space left on device"},
      {"an error of no listed kind", raise(-EISDIR, "/i/x.qdb"),
       "The file /i/x.qdb cannot be used: Is a directory"},
      {"no handles", raise(-EMFILE, "/h/x.qdb"),
       "No more file handles are available: Too many open files"},
      {"no device", raise(-ENXIO, "/n/x.qdb"),
       "The drive you are trying to access is not ready: No such device or address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.fail();
      ADD_FAILURE() << "no error";
    } catch (const qdb::EQDBFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_FALSE(platform::FileExists(tooLong));
  EXPECT_TRUE(WorkingFiles().empty());
}

#ifdef __linux__
// A temporary folder where no file can be made, even by root: it is named,
// with the system's reason.
TEST_F(FileErrors, ATemporaryFileThatCannotBeMadeNamesItsFolder) {
  env_.SetTempDirectory("/proc");
  try {
    qdb::TQDB db(env_);
    db.SetFileName(Path("target.qdb"));
    ADD_FAILURE() << "no error";
  } catch (const qdb::EQDBFileError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("/proc"), std::string::npos) << message;
    EXPECT_EQ(message.find("Unidentified"), std::string::npos) << message;
  }
  env_.SetTempDirectory(tempFolder_);
}
#endif

// A new database whose name is taken by a link to nothing is not "in use".
TEST_F(FileErrors, ALinkThatLeadsNowhereIsCalledSo) {
  const std::string path = Path("linked.qdb");
  ASSERT_EQ(::symlink(Path("gone/target.qdb").c_str(), path.c_str()), 0);
  try {
    qdb::TQDB db(env_);
    db.SetFileName(path);
    platform::MemoryStream item;
    item.WriteBuffer("x", 1);
    db.AddItem(item, "k");
    db.SetFileName("");
    ADD_FAILURE() << "no error";
  } catch (const qdb::EQDBFileError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("The file " + path + " is a link to a file that does not exist", 0), 0u)
        << message;
  }
  EXPECT_TRUE(WorkingFiles().empty());
  platform::DeleteFile(path);
}
#endif

}  // namespace
}  // namespace qdbtest
