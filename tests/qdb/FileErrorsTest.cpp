// A failed file call names the file the way the database always has and
// then says why, in the system's words.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cerrno>
#endif

#include <functional>

#include "QDBTestSupport.h"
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
      {"a name too long", open(tooLong, true), "Unidentified problem -  -36: File name too long"},
      {"a missing folder", open(inMissingFolder, true),
       "Could not find the file " + inMissingFolder + ": No such file or directory"},
      {"a read-only medium", raise(-EROFS, "/ro/x.qdb"),
       "The file /ro/x.qdb seems to be in use by another program: Read-only file system"},
      {"no permission", raise(-EACCES, "/p/x.qdb"),
       "The file /p/x.qdb seems to be in use by another program: Permission denied"},
      {"a full disk", raise(-ENOSPC, "/d/x.qdb"), "The drive is full: No space left on device"},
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
#endif

}  // namespace
}  // namespace qdbtest
