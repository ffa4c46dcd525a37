// WebPage: what the game asks of the browser page around it. Each call goes to the page's
// script (web/glue.js, `memoryPage`), which does it with the browser's own means and degrades
// quietly where the browser has none (no vibration motor, no share sheet, storage refused).
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace platform {

class WebPage {
 public:
  // Vibrates in the pattern given (on, off, on... milliseconds); false when the browser can't.
  static bool vibrate(const std::vector<int>& patternMs);
  // The phone's keyboard: on focuses the page's hidden text field (so the keyboard rises and
  // composed text arrives through the game's text input); off lets it go.
  static void setKeyboard(bool on);
  // Shares text through the browser's share sheet, or copies it to the clipboard where there is
  // none.
  static void share(const std::string& text);
  static void copyToClipboard(const std::string& text);
  // Opens an http(s) address in a new tab.
  static void openURL(const std::string& url);
  // Whether the browser asks for reduced motion (prefers-reduced-motion).
  static bool prefersReducedMotion();
  // Saves the data folder to the browser's storage when a file in it changed since the last
  // save. Call between frames only, when no backend request is in flight, so no transaction is
  // caught half-written.
  static void saveDataIfChanged();
  // Shows a reminder through the service worker, when the player allowed notifications.
  static void showNotification(const std::string& title, const std::string& body);
  // After the first finished game, asks once whether reminders may be shown.
  static void offerNotifications();
  // Starts fetching a font file the page serves beside it (fonts/NAME for /fonts/NAME) into
  // the page's file system; memory_fonts_arrived() follows when it is there. True while it may
  // still come, false once it could not be had (offline, absent).
  static bool fetchFont(const std::string& path);
  // The first frame is drawn: what the page holds back until then (its service worker) may go.
  static void firstFrameDrawn();
  // Starts fetching an asset the page serves beside it (assets/PATH.ogg for the resource path
  // PATH) into the page's file system; memory_asset_arrived(PATH) follows when it is there.
  static void fetchAsset(const std::string& resourcePath);
  // The page's language (html lang and dir) as the game's: a BCP 47 code, right-to-left or not.
  static void setLanguage(const std::string& code, bool rightToLeft);
  // The screen reader's description of the screen (JSON), mirrored as the page's accessible
  // elements over the canvas (web/access.js), and its announcements, said by a live region.
  static void publishAccessibleTree(const std::string& json);
  static void announce(const std::string& text);
};

}  // namespace platform
