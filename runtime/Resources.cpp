// Root discovery reads the environment and /proc/self/exe once per call; callers keep the result
// in their Resources value. Lookups touch the file system every time: assets do not change
// while the game runs, and the callers (clip loading) cache what they find.
#include "runtime/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace rt {
namespace fs = std::filesystem;
namespace {

bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A resource path may only name something below the root.
bool acceptable(std::string_view relative) {
  fs::path p{std::string(relative)};
  if (p.is_absolute() || p.has_root_name()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

Resources::Resources() : root_(findRoot()) {}

Resources::Resources(std::string root) : root_(std::move(root)) {}

std::string Resources::findRoot() {
  if (const char* env = std::getenv("MEMORY_ASSETS_DIR"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()})
      if (isDir(dir / "assets")) return (dir / "assets").string();
  }
  if (const char* src = std::getenv("MEMORY_SOURCE_DIR"); src && *src) {
    if (isDir(fs::path(src) / "assets")) return (fs::path(src) / "assets").string();
  }
  return "assets";
}

std::string Resources::path(std::string_view relative) const {
  if (!acceptable(relative)) return {};
  return (fs::path(root_) / fs::path(std::string(relative))).string();
}

bool Resources::exists(std::string_view relative) const {
  std::string p = path(relative);
  return !p.empty() && isFile(p);
}

std::string Resources::find(std::string_view resourcePath,
                            std::initializer_list<std::string_view> extensions) const {
  std::string base = path(resourcePath);
  if (base.empty() || resourcePath.empty()) return {};
  for (std::string_view ext : extensions) {
    std::string candidate = base + std::string(ext);
    if (isFile(candidate)) return candidate;
  }
  return isFile(base) ? base : std::string();
}

std::string Resources::findAudio(std::string_view resourcePath) const {
  return find(resourcePath, {".ogg", ".wav", ".mp3", ".flac"});
}

}  // namespace rt
