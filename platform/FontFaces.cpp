// Files are read into memory once and shared by every size: FreeType and HarfBuzz both read
// the same bytes. Metrics come from HarfBuzz (hhea / OS/2), which reads bitmap-only faces too.
#include "platform/FontFaces.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "runtime/Log.h"

#ifndef MEMORY_FONT_REGULAR
#define MEMORY_FONT_REGULAR "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef MEMORY_FONT_BOLD
#define MEMORY_FONT_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif
#ifndef MEMORY_FONT_MAIN_REST
#define MEMORY_FONT_MAIN_REST ""
#define MEMORY_FONT_MAIN_REST_BOLD ""
#endif
#ifndef MEMORY_FONT_COVERAGE
#define MEMORY_FONT_COVERAGE ""
#endif
#ifndef MEMORY_FONT_FALLBACK
#define MEMORY_FONT_FALLBACK ""
#endif
#ifndef MEMORY_FONT_ARABIC
#define MEMORY_FONT_ARABIC ""
#define MEMORY_FONT_ARABIC_BOLD ""
#define MEMORY_FONT_HEBREW ""
#define MEMORY_FONT_HEBREW_BOLD ""
#define MEMORY_FONT_DEVANAGARI ""
#define MEMORY_FONT_DEVANAGARI_BOLD ""
#define MEMORY_FONT_THAI ""
#define MEMORY_FONT_THAI_BOLD ""
#define MEMORY_FONT_EMOJI ""
#endif

namespace platform {

// Returns 0 both when the lookup fails and when it yields glyph 0, the font's own "missing" glyph,
// so callers need a single test.
std::uint32_t FontFaces::Face::glyph(std::uint32_t cp) const {
  hb_codepoint_t g = 0;
  return hb_font_get_nominal_glyph(hb, cp, &g) ? g : 0;
}

// The HarfBuzz face goes here, in the destructor body, because it reads `bytes`, which is freed
// just after as a member.
FontFaces::File::~File() {
  if (hb) hb_face_destroy(hb);
}

// A failed FreeType start is not fatal: `library_` stays null and face() then returns null for
// whatever role is asked for.
FontFaces::FontFaces(Paths paths) : paths_(std::move(paths)) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    rt::Log::error("FreeType could not be started: text in other scripts will not show");
  }
  if (const std::string coverage = MEMORY_FONT_COVERAGE; !coverage.empty()) {
    std::ifstream in(coverage);
    if (!in || !readCoverage(in)) rt::Log::error("Font coverage could not be read: " + coverage);
  }
}

// The order matters. Fonts and FreeType faces still refer to the bytes held in `files_`, so they
// are released first, then the files, and the library last, since the faces were made from it.
FontFaces::~FontFaces() {
  for (auto& [key, f] : faces_) {
    if (!f) continue;
    hb_font_destroy(f->hb);
    FT_Done_Face(f->ft);
  }
  faces_.clear();
  files_.clear();
  if (library_) FT_Done_FreeType(library_);
}

std::string FontFaces::path(Role role, bool bold) {
  switch (role) {
    case Role::Main: return bold ? MEMORY_FONT_BOLD : MEMORY_FONT_REGULAR;
    case Role::MainRest: return bold ? MEMORY_FONT_MAIN_REST_BOLD : MEMORY_FONT_MAIN_REST;
    case Role::Arabic: return bold ? MEMORY_FONT_ARABIC_BOLD : MEMORY_FONT_ARABIC;
    case Role::Hebrew: return bold ? MEMORY_FONT_HEBREW_BOLD : MEMORY_FONT_HEBREW;
    case Role::Devanagari: return bold ? MEMORY_FONT_DEVANAGARI_BOLD : MEMORY_FONT_DEVANAGARI;
    case Role::Thai: return bold ? MEMORY_FONT_THAI_BOLD : MEMORY_FONT_THAI;
    case Role::Emoji: return MEMORY_FONT_EMOJI;
    case Role::Fallback: return MEMORY_FONT_FALLBACK;
  }
  return {};
}

// Reads a file once and remembers the outcome by path, failures included, so a bad file is logged
// and tried a single time. A file that may still come is the exception: it is left out of
// `files_`, so a later call looks for it again.
FontFaces::File* FontFaces::file(const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return it->second.get();
  std::unique_ptr<File> f;
  // Opening at the end makes tellg() give the file's size; the seek back to 0 below is needed
  // before reading.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto size = in ? static_cast<std::streamoff>(in.tellg()) : std::streamoff(-1);
  if (size > 0) {
    f = std::make_unique<File>();
    f->bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(f->bytes.data()), size)) f->bytes.clear();
    // The blob refers to `bytes` without copying, so the vector must not change size from here on.
    // Destroying the blob below drops just this reference; the HarfBuzz face keeps its own.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f->bytes.data()),
                                     static_cast<unsigned>(f->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    f->hb = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    // A short read has emptied `bytes`, and data that is not a font gives no glyphs; both become a
    // null entry.
    if (f->bytes.empty() || hb_face_get_glyph_count(f->hb) == 0) f.reset();
  }
  // The hook is asked about absent or empty files. One that has content but does not parse goes
  // straight to the permanent failure below.
  if (!f && size <= 0 && missing_ && missing_(path)) {  // not here yet
    coming_.insert(path);
    return nullptr;
  }
  if (!f) rt::Log::error("Font could not be read: " + path);
  return (files_[path] = std::move(f)).get();
}

bool FontFaces::coming(Role role, bool bold) const {
  if (coming_.empty()) return false;
  return coming_.count(paths_(role, role == Role::Emoji ? false : bold)) > 0;
}

// Faces already made are kept, so pointers to them stay valid. The null entries go, which lets the
// next face() call try the file again; without this their cached null would be returned for good.
void FontFaces::retryMissing() {
  coming_.clear();
  for (auto it = faces_.begin(); it != faces_.end();) {
    if (it->second) ++it;
    else it = faces_.erase(it);
  }
}

void FontFaces::setCoverage(const std::string& path, Ranges ranges) {
  // mayHave() does a binary search, so the ranges must be sorted, and it looks at a single range,
  // so they must not overlap.
  std::sort(ranges.begin(), ranges.end());
  coverage_[path] = std::move(ranges);
}

bool FontFaces::readCoverage(std::istream& in) {
  // Everything is gathered here first, so a malformed line leaves `coverage_` as it was. Two lines
  // for the same path add up.
  std::map<std::string, Ranges> read;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string path, range;
    if (!(words >> path)) continue;  // a blank line
    Ranges& ranges = read[path];
    while (words >> range) {
      const auto dash = range.find('-');
      if (dash == std::string::npos || dash == 0 || dash + 1 == range.size()) return false;
      try {
        std::size_t used = 0;
        const auto first = std::stoul(range.substr(0, dash), &used, 16);
        // The whole number must be consumed: in "4G-5A" stoul stops after "4", so `used` is 1
        // while `dash` is 2, and the line is refused.
        if (used != dash) return false;
        const auto last = std::stoul(range.substr(dash + 1), &used, 16);
        if (used != range.size() - dash - 1 || last < first || last > 0x10FFFF) return false;
        ranges.emplace_back(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
      } catch (const std::exception&) {
        return false;
      }
    }
  }
  for (auto& [path, ranges] : read) setCoverage(path, std::move(ranges));
  return true;
}

bool FontFaces::mayHave(Role role, bool bold, std::uint32_t cp) const {
  if (coverage_.empty()) return true;
  const std::string where = paths_(role, role == Role::Emoji ? false : bold);
  const auto known = coverage_.find(where);
  // A file already tried counts as possibly having the character, even if reading it failed.
  if (known == coverage_.end() || files_.count(where) > 0) return true;  // the face itself decides
  const Ranges& r = known->second;
  // The last range starting at or before cp.
  auto it = std::upper_bound(r.begin(), r.end(), std::make_pair(cp, std::uint32_t(0x10FFFF)));
  // With ranges 41-5A and 61-7A, 0x60 lands on 41-5A, which ends too early, so the answer is
  // false. For 0x61 the large second value in the search key places it after 61-7A, so that range
  // is the one tested.
  return it != r.begin() && std::prev(it)->second >= cp;
}

const FontFaces::Face* FontFaces::face(Role role, int pixelSize, bool bold) {
  // Faces without a bold file of their own are emboldened when drawn.
  const std::string where = paths_(role, bold);
  const bool synthetic = bold && (role == Role::Fallback);
  if (role == Role::Emoji) bold = false;
  const auto key = std::make_tuple(static_cast<int>(role), pixelSize, bold);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
  // The slot starts as null and is filled at the very end, so each early return below leaves a
  // remembered null and the work is not repeated on the next call.
  auto& slot = faces_[key];
  if (!library_ || where.empty()) return nullptr;
  File* f = file(where);
  if (!f) return nullptr;
  FT_Face ft = nullptr;
  // FreeType reads the bytes in place too, so the File must outlive this face.
  if (FT_New_Memory_Face(library_, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &ft) != 0) return nullptr;
  auto out = std::make_unique<Face>();
  out->role = role;
  out->ft = ft;
  out->emboldened = synthetic;
  out->colour = FT_HAS_COLOR(ft);
  if (FT_IS_SCALABLE(ft)) {
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
  } else if (ft->num_fixed_sizes > 0) {
    FT_Select_Size(ft, 0);
    // `y_ppem` is in 1/64 pixel: 6400 means a strike of 100 pixels, and a requested size of 25
    // then gives a scale of 0.25.
    const float strike = ft->available_sizes[0].y_ppem / 64.0f;
    out->bitmapScale = strike > 0 ? pixelSize / strike : 1;
  }
  out->hb = hb_font_create(f->hb);
  hb_font_set_scale(out->hb, pixelSize * 64, pixelSize * 64);
  hb_font_extents_t e{};
  hb_font_get_h_extents(out->hb, &e);
  // Extents are in 1/64 pixel with the descender negative. Rounding up keeps glyphs from being
  // cut: ascender 950 gives 15, descender -250 gives 4, and with no line gap the skip is 1200 /
  // 64, rounded up to 19.
  out->ascent = static_cast<int>(std::ceil(e.ascender / 64.0));
  out->descent = static_cast<int>(std::ceil(-e.descender / 64.0));
  out->lineSkip = static_cast<int>(std::ceil((e.ascender - e.descender + e.line_gap) / 64.0));
  slot = std::move(out);
  return slot.get();
}

}  // namespace platform
