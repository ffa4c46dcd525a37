/*
 * Hands a text to the player as a file: the browser build starts a download, other builds write a
 * temporary file and rename it over the target, so a failed write leaves an earlier copy as it
 * was.
 */
#include "app/MyDataFile.h"

#include <filesystem>
#include <fstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's download: a Blob of the text behind a link clicked at once.
EM_JS(int, memory_download_file, (const char* name, const char* text), {
  try {
    const blob = new Blob([UTF8ToString(text)], {type : "application/json"});
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The browser may still be reading the blob after click() returns, so the address is released
    // a minute later instead of at once.
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    // Says that the click was made, not that the player kept the file.
    return 1;
  } catch (e) {
    return 0;
  }
});
#endif

namespace app {

bool saveMyDataFile(const std::string& dataDir, const std::string& fileName, const std::string& contents,
                    std::string& where) {
#ifdef __EMSCRIPTEN__
  (void)dataDir;
  where.clear();
  return memory_download_file(fileName.c_str(), contents.c_str()) == 1;
#else
  namespace fs = std::filesystem;
  const fs::path path = fs::path(dataDir) / fileName;
  // In the same folder as the target, so the rename stays within one file system.
  const fs::path tmp = fs::path(dataDir) / (fileName + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::error_code ec;
    fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, ec);  // it names the player
    out << contents << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) return false;
  where = path.string();
  return true;
#endif
}

}  // namespace app
