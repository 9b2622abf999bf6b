// Files and folders: the operating-system services the program uses on
// whole files and folders. Paths are 8-bit texts; the folder separator is
// `kPathDelimiter`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"

namespace platform {

#ifdef _WIN32
inline constexpr char kPathDelimiter = '\\';
#else
inline constexpr char kPathDelimiter = '/';
#endif

// Whether a file that is held open can be renamed over. Windows refuses to
// replace a file while any handle on it stays open, so a holder must let go
// of the file first.
#ifdef _WIN32
inline constexpr bool kOpenFilesCanBeReplaced = false;
#else
inline constexpr bool kOpenFilesCanBeReplaced = true;
#endif

enum class EntryKind { File, Folder, Other };

struct FolderEntry {
  std::string name;
  EntryKind kind;  // what the entry is, a link followed
  bool isLink;     // the entry itself is a symbolic link
};

// Creates one folder (its parent must exist). False when it could not be
// created, which includes a folder that exists already.
bool CreateFolder(const std::string& path);
// The same, for a folder made after the folder `reference`: open to no more
// users than it is, in addition to the umask, with the owner's full access
// kept (the run writes into it). A missing `reference` sets no limit. On
// Windows, where access comes from the parent folder, as CreateFolder.
bool CreateFolderLike(const std::string& path, const std::string& reference);
// The longest path of a folder the system creates: 247 characters on
// Windows (its ANSI calls leave room for a file name of 8.3), PATH_MAX less
// one on POSIX.
std::size_t MaxFolderPathLength();

// How a run reports a folder that neither exists nor could be created, and a
// copy that failed, each followed by the system's reason for `error` (a
// negated error number; none for 0).
std::string FolderFailedText(const std::string& folder, int error);
std::string CopyFailedText(const std::string& from, const std::string& to, int error);

// The entries of a folder in the order the file system delivers them, "."
// and ".." left out. Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);

bool FileExists(const std::string& path);
// True when `path` is a symbolic link whose target does not exist.
bool IsDanglingLink(const std::string& path);
bool FolderExists(const std::string& path);

// Copies a file, replacing the target. The copy is written as any replaced
// file (WriteFileAtomically), so the target is never left torn and a killed
// copy leaves nothing behind. 0, or the negated error number of the step
// that failed.
int CopyFileReplacing(const std::string& from, const std::string& to, Env& env = Env::Default());

// Gives the copy `path` what a copy keeps of `original` beyond its bytes and
// permissions: on Windows, as the system's own copies do, its attributes
// (read-only, hidden, system, archive) and its time of last change; nothing
// on POSIX. Best effort: the copy stands either way.
void GiveCopyAttributesOf(const std::string& path, const std::string& original);

bool DeleteFile(const std::string& path);
// Renames a file, replacing the target in one step.
bool RenameFile(const std::string& from, const std::string& to);

// Renames a file unless the target name exists, the check and the rename in
// one step: then false, both files untouched and the last error the system's
// "file exists". A working file without a name (CreateWorkingFile) is linked
// under `to` the same way.
bool RenameFileIfAbsent(const std::string& from, const std::string& to);

// Replaces a file's whole contents atomically: the bytes go to a new private
// file in the same folder, are flushed to disk, and the new file is renamed
// over the old one. 0, or a negated operating-system error number.
int WriteFileAtomically(const std::string& path, std::string_view contents,
                        Env& env = Env::Default());

// Creates a file with `contents`, written in full before it takes its name,
// unless a file of that name exists: then the negated "file exists" error
// and the existing file stays as it is. 0, or a negated error number.
int CreateFileAtomically(const std::string& path, std::string_view contents,
                         Env& env = Env::Default());

// Gives `path` the permissions of `reference` when that exists, else those
// of a new file made under the process's umask. Replacement files are created
// private and get their final permissions this way before they are put in place.
// Either way no more than a NewFilePermissionLimit living on this thread allows.
// On Windows a file's access comes from its folder, and this does nothing.
int GivePermissionsOf(const std::string& path, const std::string& reference);

// While one lives, every file that this thread creates as a new file (a
// replacement put where no file stood, a copy, a file opened with
// OpenMode::CreateTruncate) is readable and writable by no more users than
// `reference` is, in addition to the umask. A file that exists already and
// is replaced (GivePermissionsOf) keeps its own permissions within that limit.
// A missing `reference` sets no limit. Nests; on Windows, where access comes
// from the folder, it does nothing.
class NewFilePermissionLimit {
 public:
  explicit NewFilePermissionLimit(const std::string& reference);
  ~NewFilePermissionLimit();
  NewFilePermissionLimit(const NewFilePermissionLimit&) = delete;
  NewFilePermissionLimit& operator=(const NewFilePermissionLimit&) = delete;

 private:
  unsigned previous_;
};

// The permission bits that NewFilePermissionLimit allows on this thread now
// (all of them when none lives).
unsigned NewFilePermissionMask() noexcept;

// Narrows the limit of the innermost NewFilePermissionLimit on this thread to
// the read, write and run bits in `bits` as well, until that limit ends: for
// files whose contents come from more than one file. Does nothing without a
// living limit, and on Windows.
void NarrowNewFilePermissions(unsigned bits) noexcept;

// The read, write and run bits of `path` (0777 on Windows, or when it cannot
// be asked): what a file holding its contents may allow at most.
unsigned PermissionBitsOf(const std::string& path);

// Reads a whole small file, opened through `env`. False when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents, Env& env = Env::Default());

// Flushes a folder's entries to disk, so a rename inside it is durable.
int SyncFolder(const std::string& folder);

// The folder part of a path, up to and including its last separator.
std::string ExtractFilePath(const std::string& path);
// The name part of a path, after its last separator.
std::string ExtractFileName(const std::string& path);

// An absolute form of `path`, with "." and ".." resolved as text; the path
// need not exist.
std::string ExpandFileName(const std::string& path);

// True when `path` names the folder `folder` itself or something below it.
// Both are made absolute first; on POSIX the links of the parts that exist
// are followed, so another name for the same folder counts as the same; on
// Windows letters compare without regard to case. Neither need exist.
bool IsSameOrInside(const std::string& path, const std::string& folder);

// True when `a` and `b` name the same file or folder, compared as
// IsSameOrInside compares them: absolute, "." and ".." resolved, on POSIX
// the links of the parts that exist followed; on Windows the long form of
// every name that exists, without regard to case. Neither need exist.
bool IsSamePath(const std::string& a, const std::string& b);

// The system's folder for temporary files: TMPDIR when it names a folder,
// else /tmp; on Windows what GetTempPathA gives. Ends without a separator
// (except a drive root such as "C:\\").
std::string SystemTempFolder();

}  // namespace platform
