#include "app/run/RunRoom.h"

#include <algorithm>

#include "app/run/DestinationWritable.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/OsFile.h"

namespace app {

namespace {

std::string Bytes(int64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string FreeText(int64_t free) {
  return free < 0 ? std::string("unknown") : Bytes(free);
}

std::string FolderOrSystem(const std::string& folder) {
  return folder.empty() ? std::string("(not found)") : folder;
}

}  // namespace

RunRoom MeasureRoom(int64_t bytesToWrite, int64_t largestFile, const std::string& destFolder,
                    platform::Env& env) {
  RunRoom room;
  room.bytesToWrite = bytesToWrite;
  room.largestFile = largestFile;
  room.destFolder = platform::RemoveTrailingSlash(NearestExistingFolder(destFolder));
  if (!room.destFolder.empty()) room.destFree = env.FreeSpace(room.destFolder);
  room.tempFolder = env.TempFolder();
  room.tempFree = env.FreeSpace(room.tempFolder);
  return room;
}

void AddFolderBytes(const std::string& folder, int64_t& bytes, int64_t& largest) {
  const std::string prefix = platform::AddTrailingSlash(folder);
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
    // A loop of linked folders would never end; a linked file is a file.
    if (entry.isLink && entry.kind == platform::EntryKind::Folder) continue;
    const std::string path = prefix + entry.name;
    if (entry.kind == platform::EntryKind::Folder) {
      AddFolderBytes(path, bytes, largest);
    } else if (entry.kind == platform::EntryKind::File) {
      platform::OsFile file;
      int64_t size = 0;
      if (file.OpenRegular(path, size) != 0) continue;  // the run reports what it cannot read
      bytes += size;
      largest = std::max(largest, size);
    }
  }
}

std::vector<std::string> RoomLines(const RunRoom& room) {
  std::vector<std::string> lines;
  lines.push_back("A run would write about " + Bytes(room.bytesToWrite) + ", the largest file " +
                  Bytes(room.largestFile));
  lines.push_back("  free at the destination " + FolderOrSystem(room.destFolder) + ": " +
                  FreeText(room.destFree));
  lines.push_back("  free in the temporary folder " + room.tempFolder + ": " +
                  FreeText(room.tempFree));
  if (const std::string text = ShortOfRoomText(room); !text.empty()) lines.push_back(text);
  return lines;
}

std::string ShortOfRoomText(const RunRoom& room) {
  std::string text;
  if (!room.DestinationFits()) {
    text = "The run would not fit at the destination " + room.destFolder + ": it would write " +
           Bytes(room.bytesToWrite) + ", and " + Bytes(room.destFree) + " are free.";
  }
  if (!room.TempFits()) {
    if (!text.empty()) text += " ";
    text += "The run would not fit in the temporary folder " + room.tempFolder +
            ": its largest file takes " + Bytes(room.largestFile) + ", and " +
            Bytes(room.tempFree) + " are free: choose a temporary folder with more room.";
  }
  return text;
}

}  // namespace app
