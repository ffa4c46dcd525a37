// MessageCatalog: one language's translations, read from a gettext PO file. Keys are the English
// source texts (msgid, with msgctxt where the same English needs two translations). Fuzzy
// entries and empty translations are left out, so the caller falls back to the English text.
// The header's Plural-Forms picks the plural form; without one, n == 1 is the singular.
// A value type; lookups are const and may run on any thread once loaded.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/PluralRule.h"

namespace rt {

class MessageCatalog {
 public:
  struct Entry {
    std::string context;        // msgctxt, empty for none
    std::string id;             // msgid
    std::string idPlural;       // msgid_plural, empty for a singular entry
    std::vector<std::string> forms;  // msgstr, or msgstr[0..]
    bool fuzzy = false;
    int line = 0;               // where the entry starts, for messages about it
  };
  // Reads PO text (UTF-8). A syntax error or a bad Plural-Forms header fails the whole file:
  // empty optional, and "line N: why" in `error`.
  static std::optional<MessageCatalog> parse(std::string_view text, std::string* error = nullptr);
  // Reads the file at `path`; a missing file is an error too.
  static std::optional<MessageCatalog> load(const std::string& path, std::string* error = nullptr);

  // The translation of `id` (in `context`), or null when there is none.
  const std::string* find(std::string_view id, std::string_view context = {}) const;
  // The plural form of `id` / `idPlural` for `n`, or null when there is none.
  const std::string* findPlural(std::string_view id, std::uint64_t n, std::string_view context = {}) const;

  // Header fields ("Language", "Plural-Forms", ...), and every entry as written (the header
  // entry excepted), for checks that compare catalogues with the code.
  std::string header(std::string_view field) const;
  const std::vector<Entry>& entries() const { return entries_; }
  const PluralRule& pluralRule() const { return plural_; }

 private:
  using Key = std::pair<std::string, std::string>;  // (context, id)
  std::vector<Entry> entries_;
  std::map<Key, std::size_t, std::less<>> index_;  // usable entries only
  std::map<std::string, std::string, std::less<>> header_;
  PluralRule plural_ = *PluralRule::parse("n != 1", 2);
};

}  // namespace rt
