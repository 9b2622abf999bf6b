/*
 * Exercises the memory and file streams through the operations they share: reading, writing,
 * seeking and copying from one to another. Read returns the number of bytes it got and may come up
 * short, while ReadBuffer raises EReadError unless it gets the full count. The file tests also
 * check which exception a failed open or create raises, with its message and error number.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/MemoryStream.h"
#include "platform/OsErrors.h"
#include "support/TempFolder.h"

namespace {

using platform::FileStream;
using platform::MemoryStream;
using platform::OpenMode;
using platform::SeekOrigin;
using testing_support::TempFolder;

TEST(MemoryStream, GrowsOnWriteAndStopsReadingAtTheEnd) {
  MemoryStream stream;
  stream.WriteBuffer("hello", 5);
  stream.Seek(7, SeekOrigin::Begin);  // writing past the end fills the gap with zeros
  stream.WriteBuffer("!", 1);
  // Five bytes of "hello", two zeros at offsets 5 and 6, and "!" at offset 7 make 8.
  EXPECT_EQ(stream.Size(), 8);
  EXPECT_EQ(stream.View(), std::string("hello\0\0!", 8));
  stream.SetPosition(6);
  char buffer[8] = {};
  // Only the bytes at offsets 6 and 7 are left, so a request for 8 yields 2, and the next one
  // yields 0 without an error.
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  stream.SetPosition(6);
  EXPECT_THROW(stream.ReadBuffer(buffer, 3), platform::EReadError);
  stream.SetSize(2);
  EXPECT_EQ(stream.View(), "he");
  // Shrinking the stream pulls a position beyond the new end back to that end.
  EXPECT_EQ(stream.Position(), 2);
}

TEST(MemoryStream, CopyFromWithCountZeroCopiesTheWholeSource) {
  MemoryStream source;
  source.WriteBuffer("0123456789", 10);
  source.SetPosition(4);
  MemoryStream target;
  // A count of zero starts from the source's beginning, ignoring its position of 4; a nonzero
  // count, as below, starts from the current position.
  EXPECT_EQ(target.CopyFrom(source, 0), 10);
  EXPECT_EQ(target.View(), "0123456789");
  source.SetPosition(4);
  MemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 3), 3);
  EXPECT_EQ(part.View(), "456");
  // The copy before left the source at 7, so only three of the ten bytes asked for remain.
  EXPECT_THROW(part.CopyFrom(source, 10), platform::EReadError);
}

TEST(FileStream, ReadsWritesAndSeeksAFile) {
  TempFolder temp;
  {
    FileStream out(temp / "f.bin", OpenMode::CreateTruncate);
    out.WriteBuffer("abcdef", 6);
    // Two back from the end of six is offset 4, so "XY" overwrites "ef" and the size stays 6.
    out.Seek(-2, SeekOrigin::End);
    out.WriteBuffer("XY", 2);
    EXPECT_EQ(out.Size(), 6);
  }
  // The writing stream has gone out of scope, and so closed its file, before this one opens it.
  FileStream in(temp / "f.bin", OpenMode::ReadOnly);
  MemoryStream copy;
  copy.CopyFrom(in, 0);
  EXPECT_EQ(copy.View(), "abcdXY");
}

TEST(FileStream, FailuresCarryTheMessageAndTheNegatedErrorNumber) {
  TempFolder temp;
  try {
    FileStream missing(temp / "missing.bin", OpenMode::ReadOnly);
    FAIL() << "opened a missing file";
  } catch (const platform::EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + (temp / "missing.bin") + ": " +
                                   platform::OsErrorText(error.OsError()));
    EXPECT_EQ(platform::ClassifyOsError(error.OsError()), platform::OsErrorKind::NotFound);
  }
  testing_support::WriteFile(temp / "exists.bin", "x");
  try {
    FileStream clash(temp / "exists.bin", OpenMode::CreateNew);
    FAIL() << "created over an existing file";
  } catch (const platform::EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file " + (temp / "exists.bin") + ": " +
                                   platform::OsErrorText(error.OsError()));
    EXPECT_EQ(platform::ClassifyOsError(error.OsError()), platform::OsErrorKind::AlreadyExists);
  }
  EXPECT_THROW(FileStream(temp.Path(), OpenMode::ReadOnly), platform::EFOpenError);  // a folder
}

}  // namespace
