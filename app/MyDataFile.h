// Where "My data" goes: on the desktop a file in the data folder (readable by its owner only,
// like everything there), in the browser a download the page starts.
#pragma once

#include <string>

namespace app {

// Keeps `contents` as `fileName`; true with `where` the path written (empty for a download).
bool saveMyDataFile(const std::string& dataDir, const std::string& fileName, const std::string& contents,
                    std::string& where);

}  // namespace app
