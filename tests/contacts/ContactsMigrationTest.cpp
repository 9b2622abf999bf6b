/*
 * Checks how contact and signature files are carried from a source installation into a
 * destination, working on real files in a temporary folder. The fixture builds a source tree and a
 * destination whose folders already exist but hold no files. Tests add the extra files they need,
 * call a migration function, then compare the destination's listing and file contents with exact
 * strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "contacts/ContactsMigration.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ListTree;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

class ContactsMigrationTest : public testing::Test {
 protected:
  // The hidden file and the nested one mark the limits of the copy: the listings below expect
  // .hidden to arrive and Sub/deep.abk to stay behind. Empty folders do not show up in those
  // listings.
  void SetUp() override {
    source_ = temp_ / "src/";
    dest_ = temp_ / "dest/";
    testing_support::MakeFolders(source_ + "Contacts/Sub");
    testing_support::MakeFolders(source_ + "Sigs");
    testing_support::MakeFolders(dest_ + "Contacts");
    testing_support::MakeFolders(dest_ + "Signatures");
    WriteFile(source_ + "Contacts/a.abk", "A");
    WriteFile(source_ + "Contacts/.hidden", "H");
    WriteFile(source_ + "Contacts/Sub/deep.abk", "D");
  }
  TempFolder temp_;
  std::string source_;
  std::string dest_;
};

TEST_F(ContactsMigrationTest, CopiesTheBookAndTheFolderFilesButNoSubfolders) {
  WriteFile(source_ + "TR35_Contacts.ini", "[Contacts]\r\n");
  WriteFile(dest_ + "Contacts/a.abk", "old");
  contacts::MigrateContacts(source_, dest_, source_ + "Contacts/");
  EXPECT_EQ(ListTree(dest_), "Contacts.ini\nContacts/.hidden\nContacts/a.abk\n");
  EXPECT_EQ(ReadFile(dest_ + "Contacts/a.abk"), "A");  // replaced
  EXPECT_EQ(ReadFile(dest_ + "Contacts.ini"), "[Contacts]\r\n");
}

TEST_F(ContactsMigrationTest, MissingBookOrLocationCopiesWhatThereIs) {
  contacts::MigrateContacts(source_, dest_, source_ + "Contacts/");
  EXPECT_EQ(ListTree(dest_), "Contacts/.hidden\nContacts/a.abk\n");
  // A location that does not exist must neither raise an error nor remove what the first call
  // copied.
  contacts::MigrateContacts(source_, dest_, source_ + "NoSuchFolder/");
  EXPECT_EQ(ListTree(dest_), "Contacts/.hidden\nContacts/a.abk\n");
}

TEST_F(ContactsMigrationTest, AnEmptyLocationCopiesNothing) {
  WriteFile(temp_ / "stray.txt", "must not be copied");
  contacts::CopyFolderFiles("", dest_ + "Contacts");
  EXPECT_EQ(ListTree(dest_), "");
}

TEST_F(ContactsMigrationTest, SignaturesCarryTheDefaultSignatureIntoOptions) {
  WriteFile(source_ + "TR35_Signatures.ini", "[Signatures]\r\n");
  WriteFile(source_ + "Sigs/a.sig", "sig");
  WriteFile(source_ + "TR35_Options.ini", "[Signatures]\r\nDefaultSig=a.sig\r\n");
  WriteFile(dest_ + "Options.ini", "[Other]\r\nKeep=1\r\n");
  const platform::IniFile options(source_ + "TR35_Options.ini");
  for (int run = 0; run < 2; ++run) {  // twice gives the same files as once
    contacts::MigrateSignatures(source_, dest_, source_ + "Sigs/", options);
    EXPECT_EQ(ListTree(dest_), "Options.ini\nSignatures.ini\nSignatures/a.sig\n");
    // The section already there survives, and the second run must find DefaultSig in place instead
    // of appending it again.
    EXPECT_EQ(ReadFile(dest_ + "Options.ini"),
              "[Other]\r\nKeep=1\r\n[Signatures]\r\nDefaultSig=a.sig\r\n");
  }
}

// Neither options file exists here, yet the destination one is created with the key present and no
// value.
TEST_F(ContactsMigrationTest, AMissingDefaultSignatureIsWrittenEmpty) {
  const platform::IniFile options(source_ + "TR35_Options.ini");
  contacts::MigrateSignatures(source_, dest_, source_ + "Sigs/", options);
  EXPECT_EQ(ReadFile(dest_ + "Options.ini"), "[Signatures]\r\nDefaultSig=\r\n");
}

}  // namespace
