// The crash-safe write-back: how every file the programs write takes its
// new contents, so that a failure, a full disk or a kill at any moment
// leaves under the file's name either the old file or the complete new one,
// never a torn one, and nothing beside it that outlives the next write.
// docs/write-back.md tells the same with the tests that show it.
//
// The protocol, for a file NAME (a database, or a file written whole by
// the platform layer: an ini file, a list of lines, a copy):
//
// 1. Working files. The new contents are written to a working file that
//    no other program can take for a file at work:
//    - beside NAME (in its folder, so the last step is a rename on one file
//      system): the new file itself (CreateWorkingFile, Committed; for a
//      database qdb's PackFile and BeginFileInPlace, prefix "QDD"; for a
//      whole file ReplaceFileWith);
//    - for a database, its data and index sections while it is open: two
//      working files in the temporary folder (qdb/WorkingFiles.h, "QDB" and
//      "QIX"), never put in place, only read when packing.
//    Linux: an unnamed file (O_TMPFILE), which no kill can leave behind.
//    Other POSIX systems and file systems without unnamed files: a named
//    file (CreateUniqueFile, "PREFIX" hex ".tmp"; a whole file's is the
//    sibling "NAME.~digits"), noted as a transient file (TransientFiles.h);
//    the ones beside NAME are held locked by their writer while in use.
//    Windows: a file created with delete-on-close by its holder, so the
//    system removes it when the holder's handle closes, however the program
//    ends.
// 2. Flush. The new file is written in full and flushed to the disk
//    (OsFile::Sync), then given the old file's permissions.
// 3. Commit. The new file is renamed over NAME in one step
//    (CommitWorkingFile): on Linux the unnamed file is linked as the sibling
//    "NAME.~digits" (still held locked) and that is renamed over NAME; on
//    Windows it gets the sibling name as a hard link (a copy where the file
//    system has no links), which is moved over NAME write-through; where a
//    reader holds NAME open, the old file is moved aside to a sibling first
//    and deleted once the new one stands. A file that must be new
//    (a database created at write-back) is put in place only where NAME has
//    no file (RenameFileIfAbsent); else nothing changes. On POSIX the folder
//    is flushed afterwards (SyncFolder).
// 4. The replacement lock. A database writer holds NAME open and locked from
//    opening to write-back, so no second writer works on the same file. On
//    POSIX that lock is held through the rename. Windows cannot rename over
//    a file its writer holds, so there the writer closes NAME only once the
//    new file is complete, under a ReplacementLock on NAME that openers take
//    too (ReplacementLock.h, qdb/HeldFilePacking.h), and gives up with "in
//    use" when another program replaced NAME meanwhile.
// 5. Clean-up. What a killed writer can leave is held by no program, and the
//    next writer removes it (AbandonedFiles.h): the siblings of NAME that no
//    program holds go with the next write of NAME (a database's before it
//    is written, while NAME stands; a whole file's before it on POSIX,
//    after its commit on Windows); a database's named "QDD" files
//    in a mailbox folder go before each mailbox is written
//    (qdb::RemoveAbandonedWorkingFiles). A program stopped by Ctrl+C,
//    SIGINT or SIGTERM deletes its noted transient files on its way out
//    (EndCleanlyOnInterrupt).
//
// What a kill leaves, step by step:
// - while writing or flushing (1, 2): NAME as it was. Linux and Windows:
//   nothing else. Other POSIX: the named working file, removed by the next
//   writer as above; a database's "QDB"/"QIX" files in the temporary folder
//   are left to the system's cleaning of that folder.
// - during the commit (3): NAME as it was or already the new file, and at
//   most the sibling "NAME.~digits" (the new file linked for the rename, or
//   on Windows the old file set aside), removed by the next write-back of
//   NAME. On Windows a kill between setting the old file aside and moving
//   the new one in leaves no file under NAME and both files as siblings: a
//   database is then written anew by the next run, and its siblings go with
//   the first write-back that finds NAME again; a whole file's go after
//   its next commit.
// - holding the replacement lock (4): nothing; the system releases a killed
//   program's mutex and the next waiter owns it.
//
// This header gathers the module; its parts:
// - WorkingFile.h: new working files, and CommitWorkingFile (steps 1, 3);
// - FileReplacement.h: siblings, and ReplaceFileWith (1-3 and 5 for one
//   whole file, under WriteFileAtomically, CreateFileAtomically and
//   CopyFileReplacing of platform/Files.h);
// - ReplacementLock.h (4); AbandonedFiles.h (5); TransientFiles.h (5, on
//   interruption);
// - posix/ and windows/: each system's part, chosen by CMake.
// Their users in the database: qdb/Packing.h (PackFile, BeginFileInPlace),
// qdb/HeldFilePacking.h (the write-back of a held file, step 4) and
// qdb/WorkingFiles.h.
#pragma once

#include "platform/writeback/AbandonedFiles.h"
#include "platform/writeback/FileReplacement.h"
#include "platform/writeback/ReplacementLock.h"
#include "platform/writeback/TransientFiles.h"
#include "platform/writeback/WorkingFile.h"
