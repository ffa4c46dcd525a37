// A line-oriented reader of the PO format: keywords followed by one or more quoted strings
// (adjacent strings join), comments starting with '#', entries separated by keywords. Only the
// "#," flags comment is read (for "fuzzy"); other comments are for translators.
#include "runtime/MessageCatalog.h"

#include <fstream>
#include <sstream>

namespace rt {

namespace {

// Carriage return counts as blank because parse() splits at '\n' alone, so a CRLF file would
// otherwise leave one at the end of each line. The result points into the caller's text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Decodes one C-style quoted string that is the whole of `s`; false when it is not one.
bool unquote(std::string_view s, std::string& out) {
  // The length test keeps a lone quote, which is both first and last character, from passing as an
  // empty string. Decoded text is appended to `out`, which lets continuation lines join; after a
  // failure `out` may hold a partial result.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return false;  // an unescaped quote inside
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 2 >= s.size()) return false;  // a backslash escaping the closing quote
    switch (s[++i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

// Works in passes: the lines become `entries`, then header fields are split off, then the plural
// rule is read, and last the index is built, since a plural entry is usable only if its form count
// matches that rule.
std::optional<MessageCatalog> MessageCatalog::parse(std::string_view text, std::string* error) {
  MessageCatalog catalog;
  Entry current;
  bool inEntry = false, haveId = false, pendingFuzzy = false;
  std::string* target = nullptr;  // the string that continuation lines extend
  int lineNo = 0;
  auto failAt = [&](int line, const std::string& why) -> std::optional<MessageCatalog> {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
  };

  std::vector<Entry> entries;
  // Closes the open entry, if any, and returns an empty string, or the reason it is incomplete. On
  // failure `current` is left alone, so its `line` can still go into the message. `target` is
  // cleared because it points into the entry just moved away.
  auto finish = [&]() -> std::string {
    if (!inEntry) return {};
    if (current.forms.empty()) return "msgid without msgstr";
    if (current.idPlural.empty() && current.forms.size() != 1) return "msgstr[N] without msgid_plural";
    entries.push_back(std::move(current));
    current = Entry{};
    inEntry = haveId = false;
    target = nullptr;
    return {};
  };

  std::size_t from = 0;
  // `<=` still takes the empty line after a final newline; substr() accepts an offset equal to the
  // size, and `from` then passes it and ends the loop.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(from, end - from));
    from = end + 1;
    ++lineNo;
    if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) pendingFuzzy = true;
      continue;
    }
    if (line.front() == '"') {
      if (!target) return failAt(lineNo, "a string outside an entry");
      // Joins to what the keyword line gave: msgid "" followed by "Two " and "words" yields "Two
      // words".
      if (!unquote(line, *target)) return failAt(lineNo, "malformed string");
      continue;
    }
    const std::size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return failAt(lineNo, "a keyword without a string");
    const std::string_view keyword = line.substr(0, space);
    const std::string_view value = trim(line.substr(space));
    std::string decoded;
    if (!unquote(value, decoded)) return failAt(lineNo, "malformed string");

    // With msgctxt, msgid, msgstr, msgid, the first msgid finds `haveId` false and stays in the
    // entry; the second finds it true and starts another.
    if (keyword == "msgctxt" || (keyword == "msgid" && (!inEntry || haveId))) {
      // A new entry begins (a msgid right after its entry's msgctxt continues it).
      if (auto why = finish(); !why.empty()) return failAt(current.line, why);
      inEntry = true;
      current.line = lineNo;
      current.fuzzy = pendingFuzzy;
      pendingFuzzy = false;
    }
    if (keyword == "msgctxt") {
      current.context = std::move(decoded);
      target = &current.context;
    } else if (keyword == "msgid") {
      current.id = std::move(decoded);
      haveId = true;
      target = &current.id;
    } else if (keyword == "msgid_plural") {
      if (!haveId || !current.forms.empty()) return failAt(lineNo, "msgid_plural out of place");
      current.idPlural = std::move(decoded);
      target = &current.idPlural;
    } else if (keyword == "msgstr") {
      if (!haveId || !current.idPlural.empty() || !current.forms.empty()) return failAt(lineNo, "msgstr out of place");
      current.forms.push_back(std::move(decoded));
      target = &current.forms.back();
    } else if (keyword.substr(0, 7) == "msgstr[" && keyword.back() == ']') {
      const std::string_view digits = keyword.substr(7, keyword.size() - 8);
      if (!haveId || current.idPlural.empty()) return failAt(lineNo, "msgstr[N] without msgid_plural");
      // Compared as text with the next free slot, so the first must be "0", and gaps, repeats and
      // "00" fail; a form's position in `forms` is then its N.
      if (digits != std::to_string(current.forms.size())) return failAt(lineNo, "msgstr[N] out of order");
      current.forms.push_back(std::move(decoded));
      target = &current.forms.back();
    } else {
      return failAt(lineNo, "unknown keyword " + std::string(keyword));
    }
  }
  if (auto why = finish(); !why.empty()) return failAt(current.line, why);

  for (auto& e : entries) {
    // forms.front() exists because finish() refused entries without forms. The fuzzy flag is not
    // looked at here, so a fuzzy header counts.
    if (e.id.empty() && e.context.empty()) {
      // The header: "Field: value" lines.
      std::istringstream lines(e.forms.front());
      std::string line;
      while (std::getline(lines, line)) {
        // Only the first colon splits, so a value such as "plural=n==1 ? 0 : 1" stays whole.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        catalog.header_[std::string(trim(std::string_view(line).substr(0, colon)))] =
            std::string(trim(std::string_view(line).substr(colon + 1)));
      }
      continue;
    }
    catalog.entries_.push_back(std::move(e));
  }
  if (const std::string forms = catalog.header("Plural-Forms"); !forms.empty()) {
    std::string why;
    auto rule = PluralRule::parseHeader(forms, &why);
    if (!rule) return failAt(1, "Plural-Forms: " + why);
    catalog.plural_ = *rule;
  }
  for (std::size_t i = 0; i < catalog.entries_.size(); ++i) {
    const Entry& e = catalog.entries_[i];
    bool usable = !e.fuzzy;
    for (const auto& f : e.forms) usable = usable && !f.empty();
    // findPlural() indexes `forms` with a number below count(), so a plural entry with two forms
    // under a three-form rule must stay out of the index.
    if (!e.idPlural.empty() && static_cast<int>(e.forms.size()) != catalog.plural_.count()) usable = false;
    // Of several usable entries with one key, the last wins.
    if (usable) catalog.index_[{e.context, e.id}] = i;
  }
  return catalog;
}

std::optional<MessageCatalog> MessageCatalog::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  // An empty file parses to a catalogue with no entries, not to an error.
  auto catalog = parse(text.str(), &why);
  if (!catalog && error) *error = path + ": " + why;
  return catalog;
}

// For a plural entry this gives form 0. The pointer leads into this catalogue's own storage, so it
// must not outlive it.
const std::string* MessageCatalog::find(std::string_view id, std::string_view context) const {
  const auto it = index_.find(Key{std::string(context), std::string(id)});
  if (it == index_.end()) return nullptr;
  const Entry& e = entries_[it->second];
  return &e.forms.front();
}

const std::string* MessageCatalog::findPlural(std::string_view id, std::uint64_t n, std::string_view context) const {
  const auto it = index_.find(Key{std::string(context), std::string(id)});
  if (it == index_.end()) return nullptr;
  const Entry& e = entries_[it->second];
  if (e.idPlural.empty()) return &e.forms.front();
  // With the default rule n = 1 gives forms[0] and n = 5 gives forms[1].
  return &e.forms[static_cast<std::size_t>(plural_.index(n))];
}

std::string MessageCatalog::header(std::string_view field) const {
  const auto it = header_.find(field);
  return it == header_.end() ? std::string() : it->second;
}

}  // namespace rt
