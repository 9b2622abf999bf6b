/*
 * Checks how tr3m_Decode turns the bytes of a stored item into a cTR3Message, and how it fails on
 * short or damaged bytes. An item is a 4-byte length L, L bytes of block 1 text, an 8-byte Date,
 * and block 2, whose first line is the separator that divides the lines after it into three lists.
 * The tests take the literal kItem, whole or altered, or build an item with Item, which counts L
 * itself. Decode passes the bytes through a MemoryStream; DecodeError does the same but returns
 * the list error's text, so that a missing line can be compared by its index.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mail/TR3Message.h"
#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"

namespace {

using mail::cTR3Message;
using platform::EStringListError;
using platform::MemoryStream;
using namespace std::string_literals;

// A 3.5 item as the 3.5 program stored it: L = 53, block 1, Date 45000.5,
// block 2 with the separator "S".
const std::string kBlock1 =
    "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\ntext/html\r\nL\r\n1\r\n0\r\n1\r\n";
// The s suffix keeps the zero bytes; a plain literal would end at its first NUL. 0x35 is 53, the
// size of kBlock1: ten lines of 3 bytes, 11 bytes for text/html with its line end, 3 for the line
// "L" and 9 for the three flag lines.
const std::string kItem = "\x35\x00\x00\x00"s + kBlock1 + "\x00\x00\x00\x00\x10\xf9\xe5\x40"s +
                          "S\r\nC:\\att\\a.txt\r\nS\r\nlead\r\nS\r\ntrail 1\r\ntrail 2\r\n";

void Fill(MemoryStream& stream, const std::string& bytes) {
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // The decoder starts at the stream's current position, so this has to be the first byte of L
  // again after the write.
  stream.SetPosition(0);
}

// With `lists` false the decoder stops after Date, so the bytes need no block 2. A list error
// passes through to the caller.
cTR3Message Decode(const std::string& bytes, bool lists = true) {
  MemoryStream stream;
  Fill(stream, bytes);
  cTR3Message message;
  mail::tr3m_Decode(message, stream, lists);
  return message;
}

// An item from its block 1 text and block 2 text, with L counted here.
std::string Item(const std::string& block1, const std::string& block2, double date = 45000.5) {
  std::string item(4, '\0');
  const uint32_t length = static_cast<uint32_t>(block1.size());
  // L is stored low byte first, whatever the machine: a block of 300 bytes gives 2c 01 00 00.
  for (int i = 0; i < 4; ++i) item[static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i));
  item += block1;
  item.append(reinterpret_cast<const char*>(&date), 8);  // the test machines are little-endian
  return item + block2;
}

// The message the decoder raises, or "" when it decodes.
std::string DecodeError(const std::string& bytes, bool lists = true) {
  try {
    Decode(bytes, lists);
    return "";
  } catch (const EStringListError& error) {
    // Other exception types are not caught, so a decoder that raises one fails the calling test
    // instead of giving a text to compare.
    return error.what();
  }
}

// Each line gets `end`, the last one too; a test that wants an open last line has to cut it off
// itself.
std::string Block1With(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string block;
  for (const auto& line : lines) block += line + end;
  return block;
}

std::vector<std::string> Fifteen() {
  return {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "ct", "t12", "1", "1", "1"};
}

TEST(TR3Message, DecodesTheFieldsOfALiteralItem) {
  const cTR3Message m = Decode(kItem);
  EXPECT_EQ(m.Text1, "a");
  EXPECT_EQ(m.Text2, "b");
  EXPECT_EQ(m.Text5, "e");
  EXPECT_EQ(m.Text9, "i");
  EXPECT_EQ(m.Text10, "j");
  EXPECT_EQ(m.ContentType, "text/html");
  EXPECT_EQ(m.Text12, "L");
  EXPECT_TRUE(m.Flag1);
  EXPECT_FALSE(m.Flag2);
  EXPECT_TRUE(m.HasAttachments);
  EXPECT_EQ(m.Date, 45000.5);
  EXPECT_EQ(m.AttachmentFiles.Lines(), std::vector<std::string>{"C:\\att\\a.txt"});
  EXPECT_EQ(m.LeadingLines.Lines(), std::vector<std::string>{"lead"});
  EXPECT_EQ(m.TrailingLines.Lines(), (std::vector<std::string>{"trail 1", "trail 2"}));
}

TEST(TR3Message, ReadsFromTheStreamsPosition) {
  MemoryStream stream;
  Fill(stream, "junk" + kItem);
  // Skips the four bytes of "junk". A decoder that went back to 0 would take them for L.
  stream.SetPosition(4);
  cTR3Message m;
  mail::tr3m_Decode(m, stream, true);
  EXPECT_EQ(m.Text1, "a");
  EXPECT_EQ(m.TrailingLines.Count(), 2);
}

TEST(TR3Message, WithoutTheListsFlagStopsAfterTheDate) {
  // Block 2 is not even looked at: an item that ends right after Date decodes.
  const cTR3Message m = Decode(kItem.substr(0, 4 + 53 + 8), false);
  EXPECT_EQ(m.Date, 45000.5);
  EXPECT_EQ(m.Text12, "L");
  EXPECT_EQ(m.AttachmentFiles.Count() + m.LeadingLines.Count() + m.TrailingLines.Count(), 0);
}

TEST(TR3Message, DecodingAgainReplacesEverythingOfTheLastMessage) {
  MemoryStream first, second;
  Fill(first, kItem);
  // Block 2 is the separator line "X" alone, so the second message has three empty lists, and a
  // line left over from the first would show in the counts.
  Fill(second, Item(Block1With(Fifteen()), "X\r\n"));
  cTR3Message m;
  mail::tr3m_Decode(m, first, true);
  mail::tr3m_Dispose(m);
  EXPECT_EQ(m.AttachmentFiles.Count() + m.LeadingLines.Count() + m.TrailingLines.Count(), 0);
  mail::tr3m_Decode(m, second, true);
  EXPECT_EQ(m.Text1, "t1");
  EXPECT_EQ(m.ContentType, "ct");
  EXPECT_EQ(m.AttachmentFiles.Count() + m.LeadingLines.Count() + m.TrailingLines.Count(), 0);
}

TEST(TR3Message, ResetGivesTheStartValues) {
  cTR3Message m = Decode(kItem);
  mail::tr3m_Reset(m);
  EXPECT_EQ(m.ContentType, "Text/Plain");
  EXPECT_EQ(m.Text1, "");
  EXPECT_FALSE(m.Flag1 || m.Flag2 || m.HasAttachments);
  EXPECT_GT(m.Date, 43000.0);  // now, some day after 2017
  EXPECT_EQ(m.AttachmentFiles.Count() + m.LeadingLines.Count() + m.TrailingLines.Count(), 0);
}

// One block 2 and the lists it must give: the lines after the first, the second and the third
// separator line, in that order. `name` labels a failure.
struct GroupCase {
  const char* name;
  std::string block2;
  std::vector<std::string> attachmentFiles, leadingLines, trailingLines;
};

TEST(TR3Message, SplitsBlock2IntoItsSeparatorGroups) {
  const std::vector<GroupCase> cases = {
      {"three groups", "S\r\na\r\nb\r\nS\r\nc\r\nS\r\nd\r\ne\r\n", {"a", "b"}, {"c"}, {"d", "e"}},
      {"only the separator", "S\r\n", {}, {}, {}},
      {"separator never again", "S\r\na\r\nb\r\nc\r\n", {"a", "b", "c"}, {}, {}},
      {"two groups", "S\r\na\r\nS\r\nb\r\n", {"a"}, {"b"}, {}},
      {"lines after a fourth separator are ignored",
       "S\r\na\r\nS\r\nb\r\nS\r\nc\r\nS\r\nd\r\n",
       {"a"},
       {"b"},
       {"c"}},
      {"separators back to back", "S\r\nS\r\nS\r\nx\r\n", {}, {}, {"x"}},
      {"comparison is byte for byte, with case",
       "Sep\r\nsep\r\nSep \r\nSep\r\nx\r\n",
       {"sep", "Sep "},
       {"x"},
       {}},
      {"an empty separator makes every empty line one",
       "\r\na\r\n\r\nb\r\n\r\n\r\nc\r\n",
       {"a"},
       {"b"},
       {}},
      {"any text is a separator", "--boundary 7--\r\nf\r\n--boundary 7--\r\n", {"f"}, {}, {}},
      {"last line without a line end", "S\r\na\r\nS\r\nb\r\nS\r\nc", {"a"}, {"b"}, {"c"}},
      {"CR and LF alone end lines", "S\ra\nS\r\nb\rS\nc\n", {"a"}, {"b"}, {"c"}},
      {"a NUL ends the block", "S\r\na\r\nS\r\nb\0\r\nS\r\nc\r\n"s, {"a"}, {"b"}, {}},
      {"runs of CR LF lines between other line ends",
       "S\r\nS\r\na\r\nb\nc\r\nd\re\r\n\r\n\nS\r\nf\r\ng",
       {},
       {"a", "b", "c", "d", "e", "", ""},
       {"f", "g"}},
      {"a CR before a NUL", "S\r\nS\r\na\r\nb\r\0\n"s, {}, {"a", "b"}, {}},
  };
  // Whatever line ends the source used, the lists hold every line with CR LF.
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cTR3Message m = Decode(Item(Block1With(Fifteen()), c.block2));
    EXPECT_EQ(m.AttachmentFiles.Lines(), c.attachmentFiles);
    EXPECT_EQ(m.LeadingLines.Lines(), c.leadingLines);
    EXPECT_EQ(m.TrailingLines.Lines(), c.trailingLines);
    // Lines() gives the lines without their ends, so the ends need this second check through
    // Text().
    EXPECT_EQ(m.LeadingLines.Text(), joined(c.leadingLines));
    EXPECT_EQ(m.TrailingLines.Text(), joined(c.trailingLines));
  }
}

// Block 2 read line by line, the plain way: the groups every faster reading
// must give.
struct ReferenceGroups {
  std::vector<std::string> groups[3];
};

ReferenceGroups ReadLineByLine(const std::string& block2) {
  platform::StringList lines;
  lines.SetText(block2);
  ReferenceGroups reference;
  size_t group = 0;
  // The test on `group` stops the loop at the fourth separator, before an index of 3 could go
  // beyond the array. An empty block has no lines, so lines[0] is not read then.
  for (int i = 1; i < lines.Count() && group < 3; ++i) {
    if (lines[i] == lines[0]) {
      ++group;
    } else {
      reference.groups[group].push_back(lines[i]);
    }
  }
  return reference;
}

// Random blocks over a small alphabet, so that separators, near-separators,
// every line end and zero bytes meet in every arrangement.
TEST(TR3Message, ReadsBlock2AsALineByLineReadingWould) {
  // CR LF stands here twice to come up more often. Pieces also join into new cases: "\r" followed
  // by "\n" makes one CR LF, and "S" followed by "x" a line that merely begins like the separator.
  const std::vector<std::string> pieces = {"S",    "SS", "x",  "xS", "Sx",  "\r\n",
                                           "\r\n", "\r", "\n", "",   "\0"s, "xxxxxxxxxxxxxxx"};
  // The fixed seed, used without a distribution, gives the same blocks on every run and platform,
  // so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string block2 = round % 5 == 0 ? "\r\n" : "S\r\n";
    const size_t count = random() % 24;
    for (size_t i = 0; i < count; ++i) block2 += pieces[random() % pieces.size()];
    SCOPED_TRACE(::testing::PrintToString(block2));
    const ReferenceGroups expected = ReadLineByLine(block2);
    const cTR3Message m = Decode(Item(Block1With(Fifteen()), block2));
    // ASSERT stops at the first block that differs; thousands of later rounds would otherwise
    // repeat the same failure.
    ASSERT_EQ(m.AttachmentFiles.Lines(), expected.groups[0]);
    ASSERT_EQ(m.LeadingLines.Lines(), expected.groups[1]);
    ASSERT_EQ(m.TrailingLines.Lines(), expected.groups[2]);
    std::string trailing;
    for (const auto& line : expected.groups[2]) trailing += line + "\r\n";
    ASSERT_EQ(m.TrailingLines.Text(), trailing);
  }
}

TEST(TR3Message, AFlagIsTrueOnlyForTheLineOne) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1", true},     {"0", false}, {"1 ", false}, {" 1", false}, {"01", false},
      {"true", false}, {"", false},  {"11", false}, {"-1", false},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE("flag line \"" + line + "\"");
    for (size_t flag = 0; flag < 3; ++flag) {
      std::vector<std::string> lines = Fifteen();
      // The other two flags are off, so a value read from a neighbouring line shows as a wrong
      // flag, not just as a missing one.
      lines[12] = lines[13] = lines[14] = "0";
      lines[12 + flag] = line;
      const cTR3Message m = Decode(Item(Block1With(lines), "S\r\n"));
      const bool flags[3] = {m.Flag1, m.Flag2, m.HasAttachments};
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(flags[i], i == flag && expected) << "flag " << i;
    }
  }
}

TEST(TR3Message, Block1LinesEndWithCrLfCrOrLf) {
  const cTR3Message crlf = Decode(Item(Block1With(Fifteen(), "\r\n"), "S\r\n"));
  for (const char* end : {"\n", "\r"}) {
    SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR");
    const cTR3Message m = Decode(Item(Block1With(Fifteen(), end), "S\r\n"));
    EXPECT_EQ(m.Text1, crlf.Text1);
    EXPECT_EQ(m.Text10, crlf.Text10);
    EXPECT_EQ(m.ContentType, crlf.ContentType);
    EXPECT_EQ(m.Text12, crlf.Text12);
    EXPECT_TRUE(m.Flag1 && m.Flag2 && m.HasAttachments);
  }
  // The last line needs no line end; mixed ends are fine.
  std::string block = Block1With(Fifteen(), "\n");
  // Removes the final LF, which leaves the last flag line open. Index 2 is the line end after
  // "t1", so the first line now ends with CR and the others with LF. HasAttachments comes from the
  // last line and is true only if all fifteen were split correctly.
  block.pop_back();
  block[2] = '\r';
  EXPECT_TRUE(Decode(Item(block, "S\r\n")).HasAttachments);
}

TEST(TR3Message, LinesAfterTheFifteenthAndTheLengthDecideNothingBeyondBlock1) {
  std::vector<std::string> lines = Fifteen();
  lines.push_back("0");
  lines.push_back("a line that looks like\r\nmore lines");
  // L counts bytes: Date is read at 4 + L whatever block 1 holds.
  std::string block = Block1With(lines) + "\0\x01\x02 binary"s;
  const cTR3Message m = Decode(Item(block, "S\r\nf\r\n", 36526.0));
  EXPECT_EQ(m.Date, 36526.0);
  EXPECT_TRUE(m.HasAttachments);
  EXPECT_EQ(m.AttachmentFiles.Lines(), std::vector<std::string>{"f"});
}

TEST(TR3Message, ANulEndsBlock1) {
  std::vector<std::string> lines = Fifteen();
  lines[12] = "1\0"s;
  // The NUL takes lines 14 and 15 with it: line 13 reads "1", line 14 is missing.
  EXPECT_EQ(DecodeError(Item(Block1With(lines), "S\r\n")), "List index out of bounds (13)");
}

TEST(TR3Message, ABlock1OfTooFewLinesNamesTheFirstMissingLine) {
  for (int count = 0; count < 15; ++count) {
    SCOPED_TRACE(count);
    std::vector<std::string> lines = Fifteen();
    // With `count` lines the indexes run from 0 to count - 1, so the first missing index is
    // `count` itself. A count of 0 makes L zero.
    lines.resize(static_cast<size_t>(count));
    EXPECT_EQ(DecodeError(Item(Block1With(lines), "S\r\n")),
              "List index out of bounds (" + std::to_string(count) + ")");
  }
}

TEST(TR3Message, AnItemWithoutBlock2LacksItsSeparatorLine) {
  const std::string item = Item(Block1With(Fifteen()), "");
  EXPECT_EQ(DecodeError(item), "List index out of bounds (0)");
  EXPECT_EQ(DecodeError(item + "\0S\r\n"s), "List index out of bounds (0)");
  EXPECT_EQ(DecodeError(item, false), "");
}

// Every cut of the literal item: each one fails with the missing line, until
// the separator line is there; nothing is read beyond the cut.
TEST(TR3Message, AnItemCutAnywhereFailsForTheLineItLacks) {
  // Block 1 ends at 4 + 53 = 57 and Date at 65, so cuts at 57 to 64 fall into Date, 65 leaves no
  // block 2, and from 66 on the "S" is there and the item decodes.
  const size_t block1End = 4 + kBlock1.size();
  for (size_t cut = 0; cut < kItem.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    std::string expected;
    if (cut < 4) {
      expected = "List index out of bounds (0)";
    } else if (cut < block1End) {
      platform::StringList partial;
      partial.SetText(kBlock1.substr(0, cut - 4));
      expected = "List index out of bounds (" + std::to_string(partial.Count()) + ")";
    } else if (cut < block1End + 8) {
      expected = "List index out of bounds (15)";
    } else if (cut == block1End + 8) {
      expected = "List index out of bounds (0)";
    }
    EXPECT_EQ(DecodeError(std::string(kItem.substr(0, cut))), expected);
  }
}

TEST(TR3Message, ALengthBeyondTheItemOrNegativeFails) {
  std::string huge = kItem;
  // The bytes are 0x7fffffff, low byte first, the largest positive 32-bit length.
  huge.replace(0, 4, "\xff\xff\xff\x7f");
  // Block 1 takes the whole item; the NUL that opens Date ends its text.
  EXPECT_EQ(DecodeError(huge), "List index out of bounds (15)");
  std::string negative = kItem;
  negative.replace(0, 4, "\xff\xff\xff\xff");
  EXPECT_EQ(DecodeError(negative), "List index out of bounds (0)");
}

// Damaged items: whatever byte is changed, decoding either succeeds or fails
// with the list error, and never touches memory beyond the item.
TEST(TR3Message, ADamagedByteGivesAResultOrTheListError) {
  for (size_t at = 0; at < kItem.size(); ++at) {
    // The values aim at what the format depends on: NUL ends a text, CR and LF split lines, and
    // the two high values make L huge or negative when they land in its last byte.
    for (char value : {'\0', '\xff', '\r', '\n', '\x80'}) {
      std::string damaged = kItem;
      damaged[at] = value;
      const std::string error = DecodeError(damaged);
      // Just the start of the text is compared, because the missing index depends on which byte
      // was changed.
      EXPECT_TRUE(error.empty() || error.starts_with("List index out of bounds ("))
          << "byte " << at << ": " << error;
    }
  }
}

}  // namespace
