// The faces text is drawn with, opened on first use: the main face (DejaVu), the rest of the main
// face where the main file is a subset of it (a page's first download carries only the glyphs the
// game's own texts need), one face for each script the main face cannot shape well (Arabic,
// Hebrew, Devanagari, Thai), colour emoji, and the wide fallback (CJK). Font files are found at
// build time; a file that is absent or cannot be read counts as not installed (logged once), and
// its characters come from the next face.
//
// A face at a pixel size carries a HarfBuzz font for shaping (positions in 1/64 pixel) and a
// FreeType face for drawing. Bitmap-only colour faces are drawn from their one strike, scaled.
// Owned by one TextCache; main thread.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

class FontFaces {
 public:
  enum class Role { Main, MainRest, Arabic, Hebrew, Devanagari, Thai, Emoji, Fallback };
  static constexpr int kRoles = 8;

  struct Face {
    Role role = Role::Main;
    FT_Face ft = nullptr;     // owned; set to this size (a bitmap face: to its strike)
    hb_font_t* hb = nullptr;  // owned; scale = pixel size * 64
    float bitmapScale = 1;    // output pixels per strike pixel (colour bitmap faces)
    bool colour = false;
    bool emboldened = false;  // bold asked of a face without a bold file
    int ascent = 0, descent = 0, lineSkip = 0;  // whole pixels, descent positive
    // The face's glyph for `cp`; 0 when it has none.
    std::uint32_t glyph(std::uint32_t cp) const;
  };

  // The file each role draws from; path() (the files found at build time) unless told otherwise.
  using Paths = std::function<std::string(Role, bool bold)>;
  explicit FontFaces(Paths paths = &FontFaces::path);
  ~FontFaces();
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  // Null when the role's font is not installed. REQUIRES: pixelSize >= 1.
  const Face* face(Role role, int pixelSize, bool bold);
  // The file the role draws from (found at build time); empty when not installed.
  static std::string path(Role role, bool bold);

  // Asked when a role's file is absent: true when it may still come (a page fetches it on first
  // need). Until retryMissing(), that role's characters come from the next face.
  using MissingHook = std::function<bool(const std::string& path)>;
  void setMissingHook(MissingHook hook) { missing_ = std::move(hook); }
  // Whether the role's file is still to come (the hook said so); its face is null meanwhile.
  bool coming(Role role, bool bold) const;
  // Forgets the faces that could not be made for want of a file that was still to come.
  void retryMissing();

  // The characters a file not read yet holds, as inclusive ranges, so that a character it lacks
  // never sends for it (a page's faces are fetched on need). Files without a known coverage may
  // hold anything. MEMORY_FONT_COVERAGE, when set at build time, names a file of such lines,
  // read at construction: "<font path> <first>-<last> ..." with code points in hex.
  using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  void setCoverage(const std::string& path, Ranges ranges);
  // False only when the role's file is not read yet and its known coverage lacks `cp`.
  bool mayHave(Role role, bool bold, std::uint32_t cp) const;
  // Reads coverage lines as above; false (and nothing set) when a line is malformed.
  bool readCoverage(std::istream& in);

 private:
  struct File {
    std::vector<unsigned char> bytes;
    hb_face_t* hb = nullptr;
    ~File();
  };
  File* file(const std::string& path);

  Paths paths_;
  MissingHook missing_;
  std::set<std::string> coming_;  // files the hook said may still come
  std::map<std::string, Ranges> coverage_;  // sorted, for files not read yet
  FT_Library library_ = nullptr;
  std::map<std::string, std::unique_ptr<File>> files_;  // null entry: could not be read
  std::map<std::tuple<int, int, bool>, std::unique_ptr<Face>> faces_;
};

}  // namespace platform
