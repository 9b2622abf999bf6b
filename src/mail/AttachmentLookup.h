// Where the attachment files named in 3.5 messages are looked for.
//
// The messages store the paths that 3.5 saw when the mail came in: usually
// Windows paths of the old machine, such as
// "C:\Program Files\Torvane\TR35\Attach\report.pdf", sometimes relative
// ones. An installation is often copied to another machine, where those paths
// no longer hold, while the files lie in the copied installation folder. A lookup tries, in order,
// and takes the first regular file that exists:
//   1. the path as written, "\" read as this system's separator (absolute
//      paths only: a relative one would depend on the folder the program
//      was started in);
//   2. a relative path, against the source folder;
//   3. a path with a drive letter, through the folder mapped to that drive;
//   4. the longest tail of the path, of at least one folder and the file
//      name, that exists below the source folder.
// A relative path whose ".." climbs above its start is tried as written only
// (1), and so never found: read against the source folder it would reach
// files beside the installation, not in it.
// A lookup remembers where it found each path written, and which it did not
// find: a run whose messages name one file many times looks for it once, and
// tries the place it was found first. Copies share that memory. Safe to
// share between threads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace mail {

// A drive letter of the old machine and the folder that now holds its files.
struct DriveMapping {
  char letter;         // A to Z, either case
  std::string folder;  // with or without a trailing separator
};

class AttachmentLookup {
 public:
  enum class Way { AsWritten, SourceRelative, Drive, Tail, NotFound };
  struct Found {
    std::string path;  // the path used; the local form of the written one when not found
    Way way;
  };

  // `sourceFolder` is the installation folder, ending in the separator.
  AttachmentLookup(std::string sourceFolder, std::vector<DriveMapping> drives);

  Found Find(const std::string& written) const;
  // The same, offering each place in turn to `take`, which says whether it
  // took a regular file from there: the first place taken is the one found.
  // A caller that loads the file can thus look and load with one open.
  Found Find(const std::string& written,
             const std::function<bool(const std::string& path)>& take) const;

  // A folder of the old machine, looked for in the same order; its tail may
  // be the folder's name alone.
  Found FindFolder(const std::string& written) const;

  // Whether `path` (a path Find used) lies outside the source folder, read
  // as text: "." and ".." resolved, links not followed.
  bool IsOutsideSourceFolder(const std::string& path) const;

 private:
  // The lookup, with tails of at least `minTailNames` names.
  Found Search(const std::string& written, const std::function<bool(const std::string& path)>& take,
               size_t minTailNames) const;

  // Where each written path was found, or that it was not.
  struct Memory {
    std::mutex mutex;
    std::unordered_map<std::string, Found> found;
  };

  std::string sourceFolder_;
  std::vector<DriveMapping> drives_;
  std::shared_ptr<Memory> memory_ = std::make_shared<Memory>();
};

// Parses "X:=FOLDER" (the command line's drive option) into `mapping`.
// False when the text has no drive letter, colon and equals sign before a
// non-empty folder.
bool ParseDriveMapping(const std::string& text, DriveMapping& mapping);

}  // namespace mail
