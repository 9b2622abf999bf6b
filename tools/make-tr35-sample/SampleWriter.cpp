#include "SampleWriter.h"

#include <stdexcept>

#include "MessageText.h"
#include "ProtectFile.h"
#include "TR35PayloadWriter.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"

namespace sample {

namespace {

const char kSep = platform::kPathDelimiter;

// Names in the installation's code page (Windows-1252).
const std::string kInternationalAccount = "B\xFCro";
// A hex escape runs on over any hex digits behind it, so the letter after each code must not be
// one of a to f.
const std::string kInternationalMailbox = "Entw\xFCrfe.trm";
const std::string kInternationalArchive = "Gel\xF6scht \x80.fld";
const std::string kInternationalFolder = "Anh\xE4nge";
const std::string kInternationalFile = "Rechnung M\xE4rz.pdf";

void Write(const std::string& path, const std::string& contents) {
  if (platform::WriteFileAtomically(path, contents) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

// A folder that exists already is no error, which lets a sample be written again over an earlier
// one.
void MakeFolder(const std::string& path) {
  if (!platform::CreateFolder(path) && !platform::FolderExists(path)) {
    throw std::runtime_error("cannot create " + path);
  }
}

// One message; `attachmentFiles` are the paths as the payload names them.
mail::cTR3Message MakeMessage(MessageText& text, int number, size_t bodyBytes,
                              std::vector<std::string> attachmentFiles) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text1 = text.Address();
  message.Text2 = text.Address();
  message.Text3 = number % 3 == 0 ? text.Address() : "";
  message.Text4 = text.Subject();
  message.Text5 =
      "<" + std::to_string(number) + "." + std::to_string(text.Next(1000000)) + "@sample.example>";
  message.Text6 = "";
  message.Text7 = "Torvane 3.5";
  message.Text8 = "";
  message.Text9 = "";
  message.Text10 = "";
  message.ContentType = "Text/Plain";
  message.Text12 = "";
  // From 2019 on, one message every few hours, so a mailbox reads in date order.
  message.Date = 43466.0 + number * 0.17 + text.Next(1000) / 100000.0;
  message.Flag1 = text.Next(10) == 0;
  message.Flag2 = text.Next(4) != 0;  // most messages have been read
  message.HasAttachments = !attachmentFiles.empty();
  for (auto& file : attachmentFiles) message.AttachmentFiles.Add(std::move(file));
  message.LeadingLines.Append("X-Mailer: Torvane 3.5");
  message.LeadingLines.Append("X-Priority: " + std::to_string(1 + text.Next(5)));
  for (auto& line : text.Body(bodyBytes)) message.TrailingLines.Append(line);
  return message;
}

// A given base is used exactly as it stands, so it must bring its own closing separator. Without
// one, `folder` must end in a separator, as \"Attachments\" is joined straight to it.
std::string AttachmentPrefix(const std::string& folder, const std::string& base) {
  return base.empty() ? platform::ExpandFileName(folder) + "Attachments" + kSep : base;
}

// Writes the three files that messages refer to: a text, 3000 random bytes that are no real
// picture despite the name, and an empty file. It draws from `text`, so calling it or not changes
// the messages generated afterwards.
void WriteAttachmentFiles(const std::string& folder, MessageText& text) {
  MakeFolder(folder + "Attachments");
  std::string report;
  for (int i = 0; i < 20; ++i) report += text.Sentence() + "\r\n";
  Write(folder + "Attachments" + kSep + "report.txt", report);
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>(text.Next(256));
  Write(folder + "Attachments" + kSep + "photo.jpg", binary);
  Write(folder + "Attachments" + kSep + "empty.dat", "");
}

}  // namespace

void WriteMailbox(const std::string& path, const std::vector<mail::cTR3Message>& messages,
                  bool compress, const std::string& password) {
  WriteMailbox(
      path, static_cast<int>(messages.size()),
      [&](int i) { return messages[static_cast<size_t>(i)]; }, compress, password);
}

namespace {

// 0, 1, ... count - 1 in an order fixed by `seed` (Fisher-Yates over
// splitmix64, the same on every system and library).
std::vector<int> ShuffledOrder(int count, uint64_t seed) {
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  uint64_t state = seed;
  const auto next = [&state] {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[next() % i]);
  return order;
}

}  // namespace

void WriteMailbox(const std::string& path, int count,
                  const std::function<mail::cTR3Message(int)>& make, bool compress,
                  const std::string& password, uint64_t shuffleSeed) {
  platform::DeleteFile(path);
  std::vector<int> order;
  if (shuffleSeed != 0) order = ShuffledOrder(count, shuffleSeed);
  {
    qdb::TQDB database;
    database.SetCompression(compress);
    database.SetFileName(path);
    platform::MemoryStream item;
    for (int n = 0; n < count; ++n) {
      const int i = order.empty() ? n : order[static_cast<size_t>(n)];
      const std::string payload = payloads::WriteTR35Payload(make(i));
      item.Clear();
      item.WriteBuffer(payload.data(), static_cast<int64_t>(payload.size()));
      database.AddItem(item, std::to_string(i));
    }
    database.SetFileName("");
  }
  if (!password.empty()) ProtectFile(path, password);
}

// `folder` must end in a separator. The name Work.sig has to agree in three places: the default in
// the options, Sig0 in the signature list and the file itself. The Mail folder named under
// Locations is left to the callers.
void WriteSettings(const std::string& folder, const std::string& firstAccount) {
  Write(folder + "TR35_Options.ini",
        "[General]\r\nLanguage=English\r\n\r\n[Locations]\r\nMail=$APPDIR\\Mail\r\n"
        "Contacts=$APPDIR\\Contacts\r\nSignatures=$APPDIR\\Signatures\r\n\r\n"
        "[Signatures]\r\nDefaultSig=Work.sig\r\n");
  Write(folder + "TR35_Accounts.ini",
        "[" + firstAccount +
            "]\r\nAccountName=Alice Example\r\nEmail=alice@work.example\r\n"
            "POP3Server=pop.work.example\r\nUserID=alice\r\nPOP3Port=110\r\n"
            "SMTPServer=smtp.work.example\r\nSMTPPort=25\r\n\r\n"
            "[Home]\r\nAccountName=Alice\r\nEmail=alice@home.example\r\n");
  Write(folder + "TR35_Contacts.ini", "[Contacts]\r\nCount=0\r\n");
  Write(folder + "TR35_Signatures.ini", "[Signatures]\r\nCount=1\r\nSig0=Work.sig\r\n");
  MakeFolder(folder + "Contacts");
  MakeFolder(folder + "Signatures");
  Write(folder + "Signatures" + kSep + "Work.sig", "-- \r\nAlice Example\r\n");
}

void WriteInstallation(const std::string& folder, const SampleOptions& options) {
  MakeFolder(folder);
  const std::string root = folder.back() == kSep ? folder : folder + kSep;
  WriteSettings(root, options.international ? kInternationalAccount : "Work");
  MessageText text(options.seed);
  if (options.attachments) WriteAttachmentFiles(root, text);
  const std::string prefix = AttachmentPrefix(root, options.attachmentBase);
  std::string otherAttachment = "photo.jpg";
  if (options.attachments && options.international) {
    const std::string folder = root + "Attachments" + kSep + kInternationalFolder;
    MakeFolder(folder);
    Write(folder + kSep + kInternationalFile, "%PDF-1.4\n" + text.Sentence() + "\n");
    otherAttachment = kInternationalFolder + kSep + kInternationalFile;
  }

  const std::string mail = root + "Mail" + kSep;
  MakeFolder(mail);
  const std::string archive = options.international ? kInternationalArchive : "Archive.fld";
  MakeFolder(mail + archive);
  MakeFolder(mail + archive + kSep + "Old.fld");
  const int boxes = std::max(1, options.mailboxes);
  int number = 0;
  for (int box = 0; box < boxes; ++box) {
    const int count = options.messages / boxes + (box < options.messages % boxes ? 1 : 0);
    const auto make = [&](int) {
      std::vector<std::string> files;
      if (options.attachments && number % 5 == 0) {
        files.push_back(prefix + (number % 10 == 0 ? "report.txt" : otherAttachment));
        if (number % 50 == 0)
          files.push_back(prefix + "missing-" + std::to_string(number) + ".doc");
      }
      return MakeMessage(text, number++, options.bodyBytes, std::move(files));
    };
    std::string path;
    if (box == 0)
      path = mail + "Inbox.trm";
    else if (box == 1)
      path = mail + (options.international ? kInternationalMailbox : "Sent.trm");
    else if (box % 2 == 0)
      path = mail + archive + kSep + "Box" + std::to_string(box) + ".trm";
    else
      path = mail + archive + kSep + "Old.fld" + kSep + "Box" + std::to_string(box) + ".trm";
    WriteMailbox(path, count, make, options.compress, options.password,
                 options.shuffled ? options.seed : 0);
  }
}

// The seed is fixed, and the message number and generator run through all the mailboxes, so
// inserting one changes the contents of those after it. Settings files are not written here.
void WriteShowcase(const std::string& folder, const std::string& attachmentBase,
                   const std::string& password) {
  const std::string root = folder.back() == kSep ? folder : folder + kSep;
  MessageText text(35);
  WriteAttachmentFiles(root, text);
  const std::string prefix = AttachmentPrefix(root, attachmentBase);
  const std::string mail = root + "Mail" + kSep;
  MakeFolder(mail);
  int number = 0;
  // `files` is matched to messages by position, and messages beyond its end get no attachments.
  // Bodies grow with the position: 400 bytes, 500, 600 and so on.
  const auto messages = [&](int count, std::vector<std::vector<std::string>> files = {}) {
    std::vector<mail::cTR3Message> list;
    for (int i = 0; i < count; ++i) {
      list.push_back(MakeMessage(text, number++, 400 + 100 * static_cast<size_t>(i),
                                 i < static_cast<int>(files.size()) ? files[static_cast<size_t>(i)]
                                                                    : std::vector<std::string>{}));
    }
    return list;
  };

  // Five messages but four lists, so the second and the fifth have no attachments.
  // WriteAttachmentFiles does not write minutes-2019.doc, which makes it the missing one.
  WriteMailbox(mail + "Inbox.trm",
               messages(5, {{prefix + "report.txt"},
                            {},
                            {prefix + "photo.jpg", prefix + "empty.dat"},
                            {prefix + "minutes-2019.doc"}}),
               false, "");
  WriteMailbox(mail + "Sent.trm", messages(3), false, "");
  WriteMailbox(mail + "Drafts.trm", {}, false, "");
  MakeFolder(mail + "Projects.fld");
  WriteMailbox(mail + "Projects.fld" + kSep + "Budget.2024.trm", messages(3), false, "");
  MakeFolder(mail + "Projects.fld" + kSep + "Old.fld");
  WriteMailbox(mail + "Projects.fld" + kSep + "Old.fld" + kSep + "Archive.TRM", messages(4), true,
               "");
  // With an empty password this mailbox is written unprotected like the others.
  WriteMailbox(mail + "Private.trm", messages(2), false, password);
  // Not part of the mailbox tree: a folder without ".fld" and a stray file.
  MakeFolder(mail + "Notes");
  WriteMailbox(mail + "Notes" + kSep + "Skipped.trm", messages(1), false, "");
  Write(mail + "readme.txt", "Torvane 3.5 keeps its mailboxes here.\r\n");
  // A mailbox whose index was cut short, as after a crash while 3.5 wrote it.
  const std::string damaged = mail + "Damaged.trm";
  WriteMailbox(damaged, messages(2), false, "");
  std::string bytes;
  platform::ReadWholeFile(damaged, bytes);
  Write(damaged, bytes.substr(0, bytes.size() - 7));
}

}  // namespace sample
