/*
 * Runs tables of pattern, key and expected answer through two matchers: a simple one with "<" and
 * ">" markers, and a grep-like one with anchors, word boundaries and character classes. The tables
 * call the matchers whole. The tests after them take the grep side apart: CompilePattern turns a
 * pattern into a list of item bytes plus flags, CompileClass handles one bracketed class,
 * AcceptMatch applies the start rules, and MatchCompiled runs the items over a key. Some of these
 * tests reuse one TCompiledPattern for several patterns, so each compilation has to start afresh.
 */
#include "qdb/blocks/KeyMatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdb {
namespace {

// One table row. The pattern comes before the key here, while both matchers take the key first.
// The strings end at their first zero byte, so a row cannot hold a pattern or key with a zero
// inside.
struct MatchCase {
  const char* pattern;
  const char* key;
  bool caseSensitive;
  bool matches;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing row, so it
// must stay in the namespace of MatchCase. Without it a failure would show only the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
  return out << "pattern \"" << c.pattern << "\" key \"" << c.key << "\""
             << (c.caseSensitive ? " case-sensitive" : " ignoring case");
}

// ---- Simple matcher -------------------------------------------------------

class SimpleKeyMatchTable : public testing::TestWithParam<MatchCase> {};

// Pattern and key have the same type, so swapping the two arguments would still compile and only
// the rows would tell.
TEST_P(SimpleKeyMatchTable, Decides) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(SimpleKeyMatch(c.key, c.pattern, c.caseSensitive), c.matches);
}

// A worked row: in "abcXabc" the first "abc" is at 0 and the last at 4, and 4 + 3 is the key's
// length 7, so both ends hold. In "ababa" the last "aba" starts at 2, inside the first one, and
// ends at 5. For "a>b>" the first ">" is at index 1, so the final one stays an ordinary character
// that the key must contain.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimpleKeyMatchTable,
    testing::Values(
        // Without markers the first occurrence starts the key, the last ends it.
        MatchCase{"abc", "abc", true, true}, MatchCase{"abc", "abcabc", true, true},
        MatchCase{"abc", "abcXabc", true, true}, MatchCase{"abc", "abcd", true, false},
        MatchCase{"abc", "xabc", true, false}, MatchCase{"abc", "", true, false},
        // Overlapping occurrences: the last one found is the last position.
        MatchCase{"aa", "aaa", true, true}, MatchCase{"aba", "ababa", true, true},
        // Markers lift the condition at their side.
        MatchCase{"abc>", "abcd", true, true}, MatchCase{"abc>", "xabc", true, false},
        MatchCase{"<abc", "xabc", true, true}, MatchCase{"<abc", "abcd", true, false},
        MatchCase{"<abc>", "xabcx", true, true}, MatchCase{"<abc>", "xabx", true, false},
        MatchCase{"<abc>", "", true, false},
        // Markers alone match every key, the empty one included.
        MatchCase{"<", "anything", true, true}, MatchCase{"<", "", true, true},
        MatchCase{">", "anything", true, true}, MatchCase{">", "", true, true},
        MatchCase{"<>", "anything", true, true}, MatchCase{"<>", "", true, true},
        MatchCase{"", "anything", true, true},
        // A marker inside the pattern is literal but still lifts its side.
        MatchCase{"ab<c", "ab<c", true, true}, MatchCase{"ab<c", "zab<c", true, true},
        MatchCase{"ab<c", "ab<cz", true, false}, MatchCase{"x>y", "x>y", true, true},
        MatchCase{"x>y", "x>yz", true, true}, MatchCase{"x>y", "zx>y", true, false},
        // Only the first ">" can be the trailing marker.
        MatchCase{"a>b>", "a>b>", true, true}, MatchCase{"a>b>", "a>b", true, false},
        // Case.
        MatchCase{"abc", "ABC", false, true}, MatchCase{"abc", "ABC", true, false},
        MatchCase{"<B>", "abc", false, true}, MatchCase{"<B>", "abc", true, false}));

// ---- Grep matcher ---------------------------------------------------------

class GrepMatchTable : public testing::TestWithParam<MatchCase> {};

TEST_P(GrepMatchTable, Decides) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(GrepMatch(c.key, c.pattern, c.caseSensitive), c.matches);
}

// An anchor binds only its own side: "^ab" accepts "abab" without reaching its end. With "%ab$" on
// "xab ab" the occurrence at 1 follows a letter and is refused, while the one at 4 follows a space
// and ends at 6, the key's length.
INSTANTIATE_TEST_SUITE_P(
    Anchors, GrepMatchTable,
    testing::Values(MatchCase{"^ab", "abab", true, true}, MatchCase{"^ab", "xab", true, false},
                    MatchCase{"ab$", "abab", true, true}, MatchCase{"ab$", "abx", true, false},
                    MatchCase{"%ab$", "xab ab", true, true}, MatchCase{"%ab$", "xab", true, false},
                    MatchCase{"^$", "x", true, false}));

// "@" is treated differently on the two sides. After a match it continues the word, so "ab&"
// refuses "ab@c"; before a match it does not, so "%ab" accepts "@ab".
INSTANTIATE_TEST_SUITE_P(
    WordBoundaries, GrepMatchTable,
    testing::Values(MatchCase{"ab&", "ab", true, true}, MatchCase{"ab&", "ab cd", true, true},
                    MatchCase{"ab&", "ab.c", true, true}, MatchCase{"ab&", "abc", true, false},
                    MatchCase{"ab&", "ab@c", true, false}, MatchCase{"%ab", "ab", true, true},
                    MatchCase{"%ab", " ab", true, true}, MatchCase{"%ab", "@ab", true, true},
                    MatchCase{"%ab", "xab", true, false},
                    // The second occurrence is a word even when the first is not.
                    MatchCase{"%ab", "xab ab", true, true}));

// The letter after the colon works in either case. A colon and a space accept punctuation, "@"
// included, but neither a space nor a letter. The byte C9 is no letter for ":a", even when case is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    NamedClasses, GrepMatchTable,
    testing::Values(MatchCase{"key:d:d", "key12", true, true},
                    MatchCase{"key:d:d", "key1", true, false},
                    MatchCase{"key:D", "key7", true, true}, MatchCase{"a: b", "a-b", true, true},
                    MatchCase{"a: b", "a b", true, false}, MatchCase{"a: b", "a@b", true, true},
                    MatchCase{"a: b", "aAb", true, false}, MatchCase{":a:A", "xY", true, true},
                    MatchCase{":a", "1", true, false}, MatchCase{":a", "\xC9", false, false},
                    // :n accepts no character at all.
                    MatchCase{":n", "n", true, false}, MatchCase{"x:N", "xa", true, false},
                    MatchCase{"x:n", "x5", false, false}));

// A hyphen at either end of a class is an ordinary member. "[]" is a valid class that accepts no
// character, so the first "]" closes a class even directly after the "[". To make "]" a member,
// the pattern needs two backslashes before it, written as four in the source.
INSTANTIATE_TEST_SUITE_P(
    Classes, GrepMatchTable,
    testing::Values(MatchCase{"[a-c]7", "b7", true, true}, MatchCase{"[a-c]7", "d7", true, false},
                    MatchCase{"[abc]", "xbx", true, true}, MatchCase{"[abc]", "xyz", true, false},
                    MatchCase{"[^abc]", "abc", true, false},
                    MatchCase{"[^abc]", "abcd", true, true},
                    // The "^" of a negated class is also one of its members.
                    MatchCase{"[^x]", "^", true, false}, MatchCase{"[-a]", "-", true, true},
                    MatchCase{"[a-]", "-", true, true}, MatchCase{"[a-]", "b", true, false},
                    MatchCase{"[\\\\]]", "]", true, true}, MatchCase{"[]]", "]", true, false},
                    MatchCase{"[]", "x", true, false}, MatchCase{"[A-C]", "b", false, true},
                    MatchCase{"[A-C]", "b", true, false},
                    // Nothing matches past the end of the key.
                    MatchCase{"abc[^x]", "abc", true, false},
                    MatchCase{"abc[^x]", "abcd", true, true}));

// Two backslashes in the pattern make the next character literal, and at the very end of the
// pattern they stand for one backslash. A single backslash is just itself. "." accepts any
// character in these rows except carriage return and line feed.
INSTANTIATE_TEST_SUITE_P(
    Literals, GrepMatchTable,
    testing::Values(MatchCase{"x.y", "xay", true, true}, MatchCase{"x.y", "x.y", true, true},
                    MatchCase{"x.y", "x\ry", true, false}, MatchCase{"x.y", "x\ny", true, false},
                    MatchCase{"\\\\.", ".", true, true}, MatchCase{"\\\\.", "a", true, false},
                    MatchCase{"\\\\$", "$", true, true}, MatchCase{"a\\b", "a\\b", true, true},
                    MatchCase{"a\\\\", "a\\", true, true}, MatchCase{"a\\\\", "a", true, false},
                    MatchCase{"bc", "abcd", true, true}, MatchCase{"ac", "abc", true, false}));

// Invalid patterns match every key, the empty one included; patterns with
// no items match none.
INSTANTIATE_TEST_SUITE_P(
    InvalidAndEmpty, GrepMatchTable,
    testing::Values(MatchCase{"a$b", "zzz", true, true}, MatchCase{"[abc", "zzz", true, true},
                    MatchCase{"a^", "zzz", true, true}, MatchCase{"a%b", "zzz", true, true},
                    MatchCase{"a&b", "zzz", true, true}, MatchCase{"^%a", "zzz", true, true},
                    MatchCase{":x", "zzz", true, true}, MatchCase{"ab:", "zzz", true, true},
                    MatchCase{"[ab-c]", "zzz", true, true}, MatchCase{"[a-cx]", "zzz", true, true},
                    MatchCase{"[a-c-e]", "zzz", true, true}, MatchCase{"[^a-c]", "zzz", true, true},
                    MatchCase{"[\x01]", "zzz", true, true}, MatchCase{"a$b", "", true, true},
                    MatchCase{"", "abc", true, false}, MatchCase{"^", "abc", true, false},
                    MatchCase{"%", "abc", true, false}, MatchCase{"abc", "", true, false}));

// Class members fold like literals, as "[W]orld" shows. Folding also covers bytes above 127: E9
// and C9 are the two cases of one accented letter in Latin-1. A hex escape runs on through every
// hex digit, so the "t" after it is a safe neighbour where an "a" to "f" would be swallowed.
INSTANTIATE_TEST_SUITE_P(Case, GrepMatchTable,
                         testing::Values(MatchCase{"world", "Hello World", false, true},
                                         MatchCase{"world", "Hello World", true, false},
                                         MatchCase{"WORLD", "Hello World", false, true},
                                         MatchCase{"[W]orld", "world", false, true},
                                         // Case folds as the key index folds it.
                                         MatchCase{"\xE9t\xE9", "\xC9T\xC9", false, true},
                                         MatchCase{"\xE9t\xE9", "\xC9T\xC9", true, false}));

// ---- The compiled form ----------------------------------------------------

std::vector<std::uint8_t> Items(std::string_view pattern, bool caseSensitive = true) {
  TCompiledPattern compiled;
  CompilePattern(pattern, caseSensitive, compiled);
  // An ASSERT macro would not compile here, since it returns without a value and this function
  // returns a vector.
  EXPECT_TRUE(compiled.Valid) << pattern;
  // Only the first Length bytes belong to the pattern; the rest of the fixed array is left out of
  // the comparison.
  return {compiled.Items.begin(), compiled.Items.begin() + compiled.Length};
}

// An item is a code, followed by operand bytes where it needs them, and the list closes with opEnd
// and a zero. Both closing bytes count in Length.
TEST(CompilePattern, ProducesTheItemBytes) {
  using V = std::vector<std::uint8_t>;
  EXPECT_EQ(Items(""), (V{opEnd, 0}));
  // Case is folded while compiling, so the stored letters are already lower case when matching
  // begins.
  EXPECT_EQ(Items("aB", false), (V{opLiteral, 'a', opLiteral, 'b', opEnd, 0}));
  EXPECT_EQ(Items("aB", true), (V{opLiteral, 'a', opLiteral, 'B', opEnd, 0}));
  EXPECT_EQ(Items(".: :a:d:n$"),
            (V{opAnyChar, opPunct, opLetter, opDigit, opColonN, opEndOfText, opEnd, 0}));
  EXPECT_EQ(Items("x&"), (V{opLiteral, 'x', opWordEnd, opEnd, 0}));
  EXPECT_EQ(Items("[A-Z]", false), (V{opRange, 'a', 'z', opEnd, 0}));
  // The members carry no count and no end mark; the next item code is what separates them from the
  // "x".
  EXPECT_EQ(Items("[aB\\\\]]x", false), (V{opClass, 'a', 'b', ']', opLiteral, 'x', opEnd, 0}));
  // The "^" is stored as a member, which is why "[^x]" refuses the key "^" in the table above.
  EXPECT_EQ(Items("[^ab]"), (V{opNotClass, '^', 'a', 'b', opEnd, 0}));
  EXPECT_EQ(Items("\\a\\\\b"), (V{opLiteral, '\\', opLiteral, 'a', opLiteral, 'b', opEnd, 0}));
  EXPECT_EQ(Items("\\\\"), (V{opLiteral, '\\', opEnd, 0}));
}

// Neither "^" nor "%" leaves an item behind; each becomes a flag that AcceptMatch checks against
// the position where a match starts.
TEST(CompilePattern, SetsTheStartFlagsFromTheFirstCharacterOnly) {
  TCompiledPattern compiled;
  CompilePattern("^a", true, compiled);
  EXPECT_TRUE(compiled.Valid);
  EXPECT_TRUE(compiled.AnchoredStart);
  EXPECT_FALSE(compiled.WordStart);
  CompilePattern("%a", true, compiled);
  EXPECT_TRUE(compiled.WordStart);
  EXPECT_FALSE(compiled.AnchoredStart);
  // Recompiling starts from clean flags.
  CompilePattern("a", true, compiled);
  EXPECT_FALSE(compiled.WordStart);
}

// The "$" is not last, so the pattern is invalid. The items made before it remain and are still
// closed, so Length and the end code can be relied on whatever Valid says.
TEST(CompilePattern, InvalidPatternStillEndsWithOpEnd) {
  TCompiledPattern compiled;
  CompilePattern("ab$cd", true, compiled);
  EXPECT_FALSE(compiled.Valid);
  EXPECT_EQ(
      (std::vector<std::uint8_t>(compiled.Items.begin(), compiled.Items.begin() + compiled.Length)),
      (std::vector<std::uint8_t>{opLiteral, 'a', opLiteral, 'b', opEnd, 0}));
}

std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// 255 ordinary characters fill the items exactly; a longer pattern that
// would not fit is invalid rather than written past the end.
TEST(CompilePattern, NeverExceedsItsRoom) {
  TCompiledPattern compiled;
  const std::string full(255, 'k');
  CompilePattern(full, true, compiled);
  // Each literal takes two bytes, so 255 of them and the two closing bytes come to 255 * 2 + 2 =
  // 512.
  EXPECT_TRUE(compiled.Valid);
  EXPECT_EQ(compiled.Length, kCompiledPatternSize);
  EXPECT_TRUE(MatchCompiled("x" + full, compiled, true));
  EXPECT_FALSE(MatchCompiled(std::string(254, 'k'), compiled, true));

  // Each pattern overruns the room in its own way: 256 literals need 514 bytes, 200 pairs of
  // backslash and "x" make 400 literals, the class has 600 members, and 1000 one-byte items are
  // too many even without operands.
  for (const std::string& pattern :
       {std::string(256, 'k'), Repeated("\\x", 200), "[" + std::string(600, 'a') + "]",
        std::string(1000, '.') + "$"}) {
    CompilePattern(pattern, true, compiled);
    EXPECT_LE(compiled.Length, kCompiledPatternSize);
    EXPECT_FALSE(compiled.Valid) << pattern.size();
    // Room for the two closing bytes has to be held back, so that a pattern cut short still ends
    // with opEnd at Length - 2.
    EXPECT_EQ(compiled.Items[compiled.Length - 2], opEnd);
  }
  // Short items let a long pattern fit.
  CompilePattern(std::string(400, '.'), true, compiled);
  EXPECT_TRUE(compiled.Valid);
  // 400 items of one byte each, plus the two closing bytes.
  EXPECT_EQ(compiled.Length, 402u);
}

TEST(CompileClass, ReturnsThePositionAfterTheClass) {
  TCompiledPattern compiled;
  // The "[" is at index 1 and the "]" at 4, so compilation goes on at 5, the "y". Length is 3 for
  // the code and two members: closing the list is not done here.
  EXPECT_EQ(CompileClass("x[ab]y", 1, true, compiled), 5u);
  EXPECT_TRUE(compiled.Valid);
  EXPECT_EQ(compiled.Length, 3u);
  // A class that is never closed uses up the pattern, so the position returned is its length, 3.
  EXPECT_EQ(CompileClass("[ab", 0, true, compiled), 3u);
  EXPECT_FALSE(compiled.Valid);
}

// The last argument is the position where the match begins. At 0 there is no character before it,
// which satisfies both rules; further on, the word rule looks at the character just before, and
// without flags position 2 is accepted too.
TEST(AcceptMatch, AppliesTheAnchorAndWordStartRules) {
  TCompiledPattern anchored;
  anchored.AnchoredStart = true;
  EXPECT_TRUE(AcceptMatch(anchored, "abc", 0));
  EXPECT_FALSE(AcceptMatch(anchored, "abc", 1));

  TCompiledPattern word;
  word.WordStart = true;
  EXPECT_TRUE(AcceptMatch(word, "abc", 0));
  EXPECT_TRUE(AcceptMatch(word, " bc", 1));
  EXPECT_TRUE(AcceptMatch(word, "@bc", 1));
  EXPECT_FALSE(AcceptMatch(word, "Abc", 1));
  EXPECT_TRUE(AcceptMatch(TCompiledPattern{}, "abc", 2));
}

// Hand-made items that end early or carry unknown codes are read only
// within their length and simply fail.
TEST(MatchCompiled, ReadsOnlyWithinTheItems) {
  TCompiledPattern compiled;
  // A literal whose operand byte would lie just past Length.
  compiled.Items[0] = opLiteral;
  compiled.Length = 1;
  EXPECT_FALSE(MatchCompiled("a", compiled, true));
  // The braces set the remaining array bytes to zero, so a matcher that ignored Length would read
  // an upper bound of 0 here.
  compiled.Items = {opRange, 'a'};
  compiled.Length = 2;
  EXPECT_FALSE(MatchCompiled("a", compiled, true));
  compiled.Items = {7, opEnd, 0};
  compiled.Length = 3;
  EXPECT_FALSE(MatchCompiled("a", compiled, true));
  // The class itself could accept "a", but the items stop without an opEnd, so no match is ever
  // completed.
  compiled.Items = {opClass, 'a', 'b'};
  compiled.Length = 3;
  EXPECT_FALSE(MatchCompiled("a", compiled, true));
  compiled.Items.fill('z');
  // This length is far larger than the array, so the matcher must also stop at the array's own
  // size and not trust Length alone.
  compiled.Length = 100000;
  EXPECT_FALSE(MatchCompiled("zzz", compiled, true));
}

}  // namespace
}  // namespace qdb
