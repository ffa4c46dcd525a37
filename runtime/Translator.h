// Translator: the language the player's texts are shown in, with the catalogues of every shipped
// language, and how numbers and times are written in it. English is the source language: its
// texts are the msgids in the code, so it needs no catalogue, and any text a catalogue lacks
// shows in English. The runtime owns one (Runtime::translator()); the free functions below
// reach it through Runtime::current() so that any layer can translate a text where it makes it.
// Main thread only (setLanguage); lookups are const.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/MessageCatalog.h"

namespace rt {

class Translator {
 public:
  static constexpr const char* kSourceLanguage = "en";

  // Reads every "<code>.po" in `folder` (catalogues that fail to parse are logged and left
  // out). Returns how many were added.
  int loadFolder(const std::string& folder);
  // Adds or replaces `code`'s catalogue. REQUIRES: code is a lower-case language code.
  void addCatalog(const std::string& code, MessageCatalog catalog);

  // "en" first, then every loaded language by code.
  std::vector<std::string> languages() const;
  // A language's own name for itself ("Deutsch"), from its catalogue's X-Native-Name header.
  std::string nativeName(std::string_view code) const;

  const std::string& language() const { return language_; }
  // Switches to `code` ("en" or a loaded language); false and nothing changes otherwise.
  bool setLanguage(std::string_view code);
  // The first of `preferred` (BCP 47 or POSIX forms: "de-CH", "ja_JP.UTF-8") that a shipped
  // language serves, by its language part; "en" when none does.
  std::string bestMatch(const std::vector<std::string>& preferred) const;
  // True for a right-to-left language: the layout mirrors and text starts at the right.
  bool rightToLeft() const;

  std::string translate(std::string_view english, std::string_view context = {}) const;
  // The plural form for `n`; English rules (n == 1 singular) without a catalogue entry.
  std::string translatePlural(std::string_view singular, std::string_view plural, std::uint64_t n) const;

  // An integer written as the language writes it: digit grouping ("12.345" in German, "12,345"
  // in Japanese; none in English, whose texts stay as the game has always shown them) and, for
  // Arabic, Arabic-Indic digits.
  std::string number(long long value) const;
  // A time of day (hour 0..23, minute 0..59): "21:00", or "٩:٠٠ م" in Arabic.
  std::string clockTime(int hour, int minute) const;
  // Western digits in `text` replaced by the language's own and '.' by its decimal mark (for
  // numbers made elsewhere).
  std::string digits(std::string_view text) const;

 private:
  const MessageCatalog* current() const;

  std::map<std::string, MessageCatalog, std::less<>> catalogs_;
  std::string language_ = kSourceLanguage;
};

// The current runtime's translation of the English text `english` (the text itself when no
// runtime exists or the language lacks it). Every text a player sees goes through one of these.
std::string tr(std::string_view english);
// The same, for an English text that needs a different translation in another `context`.
std::string trc(std::string_view context, std::string_view english);
// The plural form for `n`, with "{n}" replaced by n as the language writes numbers.
std::string trn(std::string_view singular, std::string_view plural, long long n);
// `text` with each "{name}" replaced by its value (a translation keeps the placeholders, in
// whatever order its language needs them).
std::string fill(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values);
// Marks a text for the catalogue where it is written (a table of captions) and translated later
// with tr(); returns it unchanged.
constexpr const char* trMark(const char* english) { return english; }
// n as the current language writes numbers.
std::string num(long long n);
// `text` (a number made elsewhere: "12.5") with the current language's digits and decimal mark.
std::string digits(std::string_view text);

}  // namespace rt
