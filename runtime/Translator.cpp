/*
 * Finds the text and number forms for one current language. Catalogues sit in a map keyed by bare
 * language code, and file names and locale names are both cut down to that key by languagePart.
 * Every lookup goes through the language code chosen by setLanguage and falls back to the English
 * text passed in, so a missing entry still shows something. The free functions at the end forward
 * to the current runtime's translator and still answer in English when there is no runtime.
 */
#include "runtime/Translator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "runtime/Log.h"
#include "runtime/Runtime.h"

namespace rt {

namespace {

// The language part of a locale name, lower-case: "ja_JP.UTF-8" -> "ja", "zh-Hant-TW" -> "zh".
std::string languagePart(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    // Stops at the first separator of either locale form. A name that begins with one gives an
    // empty code.
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    // The cast matters: tolower is undefined for a negative char, which bytes of non-ASCII names
    // can be.
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

bool isRightToLeft(std::string_view code) {
  return code == "ar" || code == "he" || code == "fa" || code == "ur";
}

struct NumberStyle {
  // Strings rather than chars, because the Arabic marks take more than one byte in UTF-8.
  const char* group;       // thousands separator
  const char* decimal;     // decimal mark
  const char* const* digits;  // null: Western digits
};

constexpr const char* kArabicIndic[10] = {"٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"};

NumberStyle styleOf(std::string_view code) {
  if (code == "ar") return {"٬", "٫", kArabicIndic};
  if (code == "de") return {".", ",", nullptr};
  if (code == "ja") return {",", ".", nullptr};
  // English keeps the plain digits the game has always shown ("1000"), so its texts stay as
  // they were; an unknown language reads as English.
  return {"", ".", nullptr};
}

}  // namespace

int Translator::loadFolder(const std::string& folder) {
  std::error_code ec;
  int added = 0;
  std::vector<std::filesystem::path> files;
  // With the error code passed, a folder that can't be opened yields an empty loop and a result of
  // 0.
  for (const auto& item : std::filesystem::directory_iterator(folder, ec))
    if (item.path().extension() == ".po") files.push_back(item.path());
  // Directory order is unspecified. Sorting makes the winner stable when two files reduce to one
  // code: "de-CH.po" sorts before "de.po", so the latter replaces it, though both are counted.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::string why;
    auto catalog = MessageCatalog::load(path.string(), &why);
    if (!catalog) {
      Log::error("Translations left out: " + why);
      continue;
    }
    addCatalog(languagePart(path.stem().string()), std::move(*catalog));
    ++added;
  }
  return added;
}

void Translator::addCatalog(const std::string& code, MessageCatalog catalog) {
  catalogs_.insert_or_assign(code, std::move(catalog));
}

std::vector<std::string> Translator::languages() const {
  std::vector<std::string> out{kSourceLanguage};
  // A catalogue loaded for English itself is skipped here, since "en" already heads the list.
  for (const auto& [code, catalog] : catalogs_)
    if (code != kSourceLanguage) out.push_back(code);
  return out;
}

std::string Translator::nativeName(std::string_view code) const {
  if (code == kSourceLanguage) return "English";
  const auto it = catalogs_.find(code);
  if (it == catalogs_.end()) return std::string(code);
  // A catalogue without the header falls back to the bare code, as an unknown language does.
  std::string name = it->second.header("X-Native-Name");
  return name.empty() ? std::string(code) : name;
}

bool Translator::setLanguage(std::string_view code) {
  if (code != kSourceLanguage && catalogs_.find(code) == catalogs_.end()) return false;
  language_ = std::string(code);
  return true;
}

std::string Translator::bestMatch(const std::vector<std::string>& preferred) const {
  // The caller's order decides: with only German loaded, {"fr-FR", "de-CH", "en-GB"} gives "de",
  // but with "en-GB" ahead of "de-CH" it gives "en".
  for (const auto& locale : preferred) {
    const std::string code = languagePart(locale);
    if (code == kSourceLanguage || catalogs_.find(code) != catalogs_.end()) return code;
  }
  return kSourceLanguage;
}

bool Translator::rightToLeft() const { return isRightToLeft(language_); }

// Null when the language has no catalogue, the usual case for English. The pointer leads into the
// map, so it must not outlive that entry.
const MessageCatalog* Translator::current() const {
  const auto it = catalogs_.find(language_);
  return it == catalogs_.end() ? nullptr : &it->second;
}

std::string Translator::translate(std::string_view english, std::string_view context) const {
  if (const auto* c = current())
    if (const std::string* t = c->find(english, context)) return *t;
  return std::string(english);
}

std::string Translator::translatePlural(std::string_view singular, std::string_view plural, std::uint64_t n) const {
  if (const auto* c = current())
    if (const std::string* t = c->findPlural(singular, n)) return *t;
  return std::string(n == 1 ? singular : plural);
}

std::string Translator::digits(std::string_view text) const {
  const NumberStyle style = styleOf(language_);
  std::string out;
  // Walking bytes is fine for UTF-8, as no byte of a multi-byte character equals an ASCII digit or
  // dot. Every dot is replaced, so "12.5" becomes "12,5" in German; commas pass through.
  for (char c : text) {
    if (c >= '0' && c <= '9' && style.digits) out += style.digits[c - '0'];
    else if (c == '.') out += style.decimal;
    else out += c;
  }
  return out;
}

std::string Translator::number(long long value) const {
  const NumberStyle style = styleOf(language_);
  // Magnitude as unsigned, so the lowest long long has one too.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  const std::string plain = std::to_string(magnitude);
  std::string grouped;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // A separator goes in wherever a multiple of three digits remains. For 12345 that is at i = 2,
    // with three left, giving "12.345" in German.
    if (i > 0 && (plain.size() - i) % 3 == 0) grouped += style.group;
    grouped += plain[i];
  }
  std::string out = value < 0 ? "-" : "";
  // Digits are swapped only after grouping, because the grouping counts one byte per digit.
  for (char c : grouped) out += c >= '0' && c <= '9' && style.digits ? std::string(style.digits[c - '0']) : std::string(1, c);
  return out;
}

std::string Translator::clockTime(int hour, int minute) const {
  // Clamping also bounds the output to five characters, well inside the buffer.
  hour = std::clamp(hour, 0, 23);
  minute = std::clamp(minute, 0, 59);
  char text[16];
  if (language_ == "ar") {
    // Arabic reads the time on a 12-hour clock with its own morning / evening mark.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(text, sizeof text, "%d:%02d", h12, minute);
    return digits(text) + (hour < 12 ? " ص" : " م");
  }
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

namespace {
const Translator* active() {
  Runtime* runtime = Runtime::currentOrNull();
  return runtime ? &runtime->translator() : nullptr;
}
}  // namespace

std::string tr(std::string_view english) {
  const Translator* t = active();
  return t ? t->translate(english) : std::string(english);
}

std::string trc(std::string_view context, std::string_view english) {
  const Translator* t = active();
  return t ? t->translate(english, context) : std::string(english);
}

std::string trn(std::string_view singular, std::string_view plural, long long n) {
  const Translator* t = active();
  // The plural form is picked by magnitude, so -1 takes the singular while the text still shows
  // the minus sign. Subtracting as unsigned avoids overflow at the lowest value.
  const std::uint64_t count = n < 0 ? 0ULL - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::string text = t ? t->translatePlural(singular, plural, count) : std::string(count == 1 ? singular : plural);
  return fill(std::move(text), {{"n", num(n)}});
}

// One pass from left to right. Inserted values go straight to the output and are not scanned
// again, so braces inside a value stay literal. With only n = 3 given, "{n} of {max}" becomes "3
// of {max}".
std::string fill(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('}', open);
    // An unclosed brace ends the search, and the append after the loop copies the rest as it
    // stands.
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    const std::string_view name(text.data() + open + 1, close - open - 1);
    const auto hit = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
    if (hit != values.end()) out += hit->second;
    else out.append(text, open, close - open + 1);  // not ours: left as written
    at = close + 1;
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::string num(long long n) {
  const Translator* t = active();
  // A default translator is set to English, so plain digits come out without a runtime.
  return t ? t->number(n) : Translator().number(n);
}

std::string digits(std::string_view text) {
  const Translator* t = active();
  return t ? t->digits(text) : std::string(text);
}

}  // namespace rt
