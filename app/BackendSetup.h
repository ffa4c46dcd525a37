// The game scene's backend: the backend manager with its client (the embedded service on a
// SQLite file in the data directory, or HTTP to a memory-backend), the achievements keeper,
// and the STATE sections "coins", "xp" and "verified".
// Main thread only.
#pragma once

#include <string>

#include "app/AppHooks.h"
#include "core/GameData.h"
#include "runtime/SceneObject.h"

class BackendManager;

namespace app {

struct BackendOptions {
  std::string dataDir;               // the embedded service's file lives here
  std::string backend = "embedded";  // "embedded" or an http(s) address
  std::string caFile;                // https: the certificate authority to trust ("" = the system's)
  std::string titleID = "memory-game";
  std::string profileURL;
};

// Remembers the app's options for the scene set-up (main calls it before scenes load).
void setBackendOptions(BackendOptions options);

// Adds the backend manager (kept across scenes; a later scene's copy removes itself) and the
// achievements keeper to `parent`, gives the manager the avatar list and installs it as the
// player profile's services; returns the live manager, whose presenter the caller wires. The
// scene controller logs in after the splash.
BackendManager& addBackend(rt::SceneObject& parent, GameData gameData);

// Provides the STATE sections "coins", "xp" and "verified" for the whole run.
void addBackendState(AppHooks& hooks);

}  // namespace app
