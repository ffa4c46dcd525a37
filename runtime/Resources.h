// Resources: where the game's asset files are, and lookup of resource paths.
//
// The root is, in order: the MEMORY_ASSETS_DIR environment variable, an assets/ folder next to
// the executable (or one level up), the source tree's assets/ when MEMORY_SOURCE_DIR is set
// (tests), else ./assets. A resource path is relative to the root, uses '/' and may leave out
// the extension ("FX/ButtonTap" finds FX/ButtonTap.ogg). Paths that are absolute or step out of
// the root with ".." are refused (they resolve to nothing). A cheap value type.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace rt {

class Resources {
 public:
  Resources();  // root from findRoot()
  explicit Resources(std::string root);

  static std::string findRoot();

  const std::string& root() const { return root_; }
  void setRoot(std::string root) { root_ = std::move(root); }

  // root/relative; empty when `relative` is refused.
  std::string path(std::string_view relative) const;
  // A regular file at root/relative.
  bool exists(std::string_view relative) const;
  // The first existing file among resourcePath + each extension (".ogg"), tried in order, or
  // resourcePath itself when it names a file; empty when there is none.
  std::string find(std::string_view resourcePath,
                   std::initializer_list<std::string_view> extensions) const;
  // find() with the sound formats the audio backends read: .ogg, .wav, .mp3, .flac.
  std::string findAudio(std::string_view resourcePath) const;

 private:
  std::string root_;
};

}  // namespace rt
