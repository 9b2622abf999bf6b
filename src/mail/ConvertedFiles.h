// The files a run writes whole into the destination besides the mailboxes
// (an account's "Settings.ini", "Contacts.ini" and the copied address book,
// "Signatures.ini" and the signatures, "Options.ini"), and what each held
// when the program last wrote it. With that a later run tells a file as the
// program left it, which it may write again, from one the user changed (or
// deleted) since, say in Torvane 3.6, which it keeps and reports.
//
// The record is a file in the destination that Torvane 3.6 does not read
// (kConvertedFilesName), one line per file: the SHA-1 digests of the
// contents the file may hold as the program's own, a tab, and its path
// below the destination folder. It is replaced whole (WriteFileAtomically)
// before a file is written, naming both the old and the new contents, so a
// kill between the two writes leaves either taken for the program's own.
// One object serves one run on one thread; not copyable.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"

namespace mail {

// The record's name in the destination folder.
inline constexpr const char* kConvertedFilesName = "vi36dova-converted-files.txt";

class ConvertedFiles {
 public:
  // How an existing file that the record does not name is treated: one the
  // program writes whole is kept unless it already holds what would be
  // written; one the program only adds a value to may take it.
  enum class Unrecorded { Keep, Write };

  // Reads the record of `destFolder` (ending in the separator). A record
  // that is missing, too large or not of this form names no file; a line
  // not of this form is passed over. One that stands but cannot be read
  // (or is too large) is never replaced by this object. `overwriteChanged`:
  // the files the user changed or deleted since are written all the same.
  // The record, the files compared and the copies are read and written
  // through `env`, which outlives the object.
  ConvertedFiles(std::string destFolder, bool overwriteChanged,
                 platform::Env& env = platform::Env::Default());
  ConvertedFiles(const ConvertedFiles&) = delete;
  ConvertedFiles& operator=(const ConvertedFiles&) = delete;

  // Puts `contents` under `path` (inside the destination folder) with
  // `write`, which returns 0 or a negated error number, and returns that:
  // - a file that holds `contents` already is not written (0);
  // - a file as the program wrote it, a new file, and any file when
  //   overwriting changed ones, are written;
  // - a file changed or deleted since the program wrote it, or an existing
  //   file the record does not name under Unrecorded::Keep, is kept: not
  //   written, told in KeptFiles (0).
  int Put(const std::string& path, std::string_view contents, Unrecorded unrecorded,
          const std::function<int()>& write);

  // Copies the file `from` to `to` (inside the destination folder) as Put
  // puts its bytes, an unrecorded file kept: 0 or a negated error number,
  // as platform::CopyFileReplacing. A source too large to compare is never
  // recorded: it is copied where no file stands (or when overwriting), kept
  // as an unrecorded file otherwise.
  int PutCopy(const std::string& from, const std::string& to);

  // The report's lines for the files kept, in the order met.
  const std::vector<std::string>& KeptFiles() const { return kept_; }

  // Writes the record when it changed since it was last written; a record
  // this object began that names no file is removed. False when it could not
  // be written.
  bool Save();

 private:
  std::string destFolder_;
  bool overwriteChanged_;
  platform::Env& env_;
  // By path below the destination: the digests the file may hold as ours.
  std::map<std::string, std::vector<std::string>> digests_;
  std::vector<std::string> kept_;
  bool dirty_ = false;
  bool recordWasThere_ = false;    // a record stood when the object was made
  bool recordUnreadable_ = false;  // ... and could not be read: it is never replaced
};

}  // namespace mail
