/*
 * Makes up mail text from fixed tables of words, names and domains, with each choice drawn through
 * Next() from the one generator in the object. Words join into sentences and sentences into body
 * lines, while an address pairs a full name with a lower-cased first name and a domain. Because
 * the calls share that generator, adding, dropping or moving a draw changes the text that follows.
 */
#include "MessageText.h"

#include <array>

namespace sample {

namespace {

// The size must match the number of entries: with fewer words the rest would be null pointers,
// from which Word() cannot build a string. Sentence() needs each word to begin with a lower-case
// ASCII letter.
constexpr std::array<const char*, 96> kWords = {
    "the",      "of",       "and",     "to",       "in",       "a",         "is",       "that",
    "for",      "it",       "as",      "was",      "with",     "be",        "by",       "on",
    "not",      "he",       "this",    "are",      "or",       "his",       "from",     "at",
    "which",    "but",      "have",    "an",       "they",     "you",       "were",     "their",
    "one",      "all",      "we",      "can",      "her",      "has",       "there",    "been",
    "if",       "more",     "when",    "will",     "would",    "who",       "so",       "no",
    "meeting",  "report",   "budget",  "project",  "schedule", "invoice",   "attached", "please",
    "review",   "thanks",   "regards", "tomorrow", "morning",  "afternoon", "deadline", "draft",
    "version",  "client",   "order",   "delivery", "shipment", "payment",   "quarter",  "figures",
    "summary",  "question", "answer",  "holiday",  "weekend",  "office",    "printer",  "server",
    "password", "account",  "message", "mailbox",  "folder",   "update",    "release",  "customer",
    "support",  "ticket",   "issue",   "agenda",   "minutes",  "travel",    "hotel",    "booking"};
constexpr std::array<const char*, 16> kFirstNames = {
    "Alice", "Bob",  "Carol",   "Dave", "Erin",   "Frank", "Grace",  "Heidi",
    "Ivan",  "Judy", "Mallory", "Niaj", "Olivia", "Peggy", "Rupert", "Sybil"};
constexpr std::array<const char*, 12> kLastNames = {"Example", "Sample", "Tester",  "Builder",
                                                    "Singer",  "Walker", "Fischer", "M\xFCller",
                                                    "Dupont",  "Rossi",  "Novak",   "Larsen"};
constexpr std::array<const char*, 6> kDomains = {"example.com",  "example.org",  "example.net",
                                                 "work.example", "home.example", "club.example"};

}  // namespace

std::string MessageText::Word() {
  return kWords[Next(kWords.size())];
}

std::string MessageText::Sentence() {
  std::string sentence = Word();
  sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  // Next(12) gives 0 to 11, so with the opening word a sentence has 5 to 16 words.
  const uint32_t words = 4 + Next(12);
  for (uint32_t i = 0; i < words; ++i) sentence += " " + Word();
  return sentence + (Next(5) == 0 ? "?" : ".");
}

std::string MessageText::Name() {
  return std::string(kFirstNames[Next(kFirstNames.size())]) + " " +
         kLastNames[Next(kLastNames.size())];
}

std::string MessageText::Address() {
  std::string local = kFirstNames[Next(kFirstNames.size())];
  // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61); this works because the first names hold
  // nothing but ASCII letters.
  for (char& c : local) c = static_cast<char>(c | 0x20);
  return Name() + " <" + local + "@" + kDomains[Next(kDomains.size())] + ">";
}

std::string MessageText::Subject() {
  std::string subject = Word() + " " + Word() + " " + Word();
  if (Next(3) == 0) subject = "Re: " + subject;
  return subject;
}

// Sentences are never split, so a long one can exceed the 72 on a line of its own. Only finished
// lines count towards `bytes`, each with 2 for its line end; the last line comes on top, and 0
// bytes gives no lines.
std::vector<std::string> MessageText::Body(size_t bytes) {
  std::vector<std::string> lines;
  size_t total = 0;
  std::string line;
  while (total < bytes) {
    const std::string sentence = Sentence();
    if (!line.empty() && line.size() + sentence.size() > 72) {
      total += line.size() + 2;
      lines.push_back(line);
      line.clear();
      if (Next(4) == 0) lines.emplace_back();
    }
    line += (line.empty() ? "" : " ") + sentence;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace sample
