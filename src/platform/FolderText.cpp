/*
 * Works on folder and path texts by their characters alone, without asking the disk whether
 * anything exists. The functions take views and return a new string or a plain answer, and they
 * keep no state between calls.
 */
#include "platform/FolderText.h"

#include "platform/Files.h"

namespace platform {

std::string AddTrailingSlash(std::string_view text) {
  std::string result(text);
  if (!result.empty() && result.back() != kPathDelimiter) result += kPathDelimiter;
  return result;
}

// Only one separator goes, so a text ending in two keeps one, and a text that is just the
// separator becomes empty.
std::string RemoveTrailingSlash(std::string_view text) {
  if (!text.empty() && text.back() == kPathDelimiter) text.remove_suffix(1);
  return std::string(text);
}

bool IsRootFolder(std::string_view text) {
#ifdef _WIN32
  return text == "\\" || (text.size() == 3 && text[1] == ':' && text[2] == '\\');
#else
  return text == "/";
#endif
}

bool IsFullPath(std::string_view text) {
#ifdef _WIN32
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool letter = text.size() >= 3 &&
                      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  if (letter && text[1] == ':' && separator(text[2])) return true;
  return text.size() >= 2 && separator(text[0]) && separator(text[1]);
#else
  return !text.empty() && text.front() == '/';
#endif
}

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
  // An empty pattern would match at `start` again and again without moving it, so the loop would
  // never end.
  if (pattern.empty()) return std::string(text);
  std::string result;
  size_t start = 0;
  for (size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, start)) {
    result.append(text.substr(start, at - start));
    result.append(replacement);
    // "aaa" with "aa" replaced by "b" gives "ba": the search resumes at 2, where one "a" is left.
    start = at + pattern.size();
  }
  result.append(text.substr(start));
  return result;
}

}  // namespace platform
