// Whether what a run would write fits where it would write it: at the
// destination, and in the temporary folder that holds each mailbox while it
// is written. Told by --check, and asked before a run starts, so that a run
// does not end half done on a full disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace app {

struct RunRoom {
  int64_t bytesToWrite = 0;  // everything a run would write
  int64_t largestFile = 0;   // the most a run holds in the temporary folder at once
  std::string destFolder;    // the folder whose file system was asked
  int64_t destFree = -1;     // -1: the system could not say
  std::string tempFolder;
  int64_t tempFree = -1;

  // False only where the system told the free space and it is too little.
  bool DestinationFits() const { return destFree < 0 || bytesToWrite <= destFree; }
  bool TempFits() const { return tempFree < 0 || largestFile <= tempFree; }
  bool Fits() const { return DestinationFits() && TempFits(); }
};

// The room for `bytesToWrite` bytes, of which `largestFile` at most in the
// temporary folder at once, asked of `env` for the destination (the nearest
// part of its path that exists) and the temporary folder.
RunRoom MeasureRoom(int64_t bytesToWrite, int64_t largestFile, const std::string& destFolder,
                    platform::Env& env);

// The bytes and the largest file of the regular files below `folder`,
// linked folders not entered, added to `bytes` and `largest`.
void AddFolderBytes(const std::string& folder, int64_t& bytes, int64_t& largest);

// What the check says of the room, one line each.
std::vector<std::string> RoomLines(const RunRoom& room);

// Why a run would not fit, naming the folder, what it needs and what is
// free; empty when it fits.
std::string ShortOfRoomText(const RunRoom& room);

}  // namespace app
