#pragma once

namespace platform {

// The player's folder in a browser lives in memory and is mirrored to the
// page's IndexedDB (IDBFS). The page loads the mirror before the game starts;
// every commit of the stores asks for it to be brought up to date.
class WebStorage {
 public:
  // The folder the page mounts.
  static constexpr const char* kDataDir = "/quillo-data";
  // Writes the folder's changes to IndexedDB, one sync at a time: a request
  // made while one runs starts another once it ends.
  static void sync();
  // True while a sync is under way or asked for.
  static bool syncing();
};

}  // namespace platform
