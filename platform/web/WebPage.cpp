// Every function hands plain strings and numbers to the page's `memoryPage` object; the page
// checks what the browser offers before using it.
#include "platform/web/WebPage.h"

#include <emscripten/emscripten.h>

namespace platform {
namespace {

// The pointer is a byte address while HEAP32 is indexed in 4-byte elements, hence the shift by 2:
// address 1024 becomes index 256, and n = 3 covers elements 256 to 258. Array.from copies them, so
// the page gets a plain array that does not alias the program's memory.
EM_JS(int, page_vibrate, (const int* pattern, int n), {
  return Module.memoryPage.vibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + n))) ? 1 : 0;
});
// Flags cross as 0 or 1, and !! makes them real JavaScript booleans again.
EM_JS(void, page_keyboard, (int on), { Module.memoryPage.keyboard(!!on); });
// The text arrives as an address; UTF8ToString decodes it up to the terminating zero into a
// separate JavaScript string, so the page may keep it after the C++ string is gone.
EM_JS(void, page_share, (const char* text), { Module.memoryPage.share(UTF8ToString(text)); });
EM_JS(void, page_copy, (const char* text), { Module.memoryPage.copy(UTF8ToString(text)); });
EM_JS(void, page_open, (const char* url), { Module.memoryPage.open(UTF8ToString(url)); });
EM_JS(int, page_reduced_motion, (), { return Module.memoryPage.reducedMotion() ? 1 : 0; });
EM_JS(void, page_save, (), { Module.memoryPage.saveIfChanged(); });
EM_JS(void, page_notify, (const char* title, const char* body), {
  Module.memoryPage.notify(UTF8ToString(title), UTF8ToString(body));
});
EM_JS(void, page_offer_notifications, (), { Module.memoryPage.offerNotifications(); });
EM_JS(int, page_fetch_font, (const char* path), { return Module.memoryPage.fetchFont(UTF8ToString(path)) ? 1 : 0; });
EM_JS(void, page_first_frame, (), { Module.memoryPage.firstFrame(); });
EM_JS(void, page_fetch_asset, (const char* path), { Module.memoryPage.fetchAsset(UTF8ToString(path)); });
EM_JS(void, page_language, (const char* code, int rtl), { Module.memoryPage.language(UTF8ToString(code), !!rtl); });
// This call and page_announce go to memoryAccess, a separate page object from memoryPage, so both
// objects must exist on the Module.
EM_JS(void, page_access_tree, (const char* json), { Module.memoryAccess.tree(UTF8ToString(json)); });
EM_JS(void, page_announce, (const char* text), { Module.memoryAccess.announce(UTF8ToString(text)); });

}  // namespace

bool WebPage::vibrate(const std::vector<int>& patternMs) {
  // An empty pattern returns false without reaching the page.
  return !patternMs.empty() && page_vibrate(patternMs.data(), static_cast<int>(patternMs.size())) != 0;
}
void WebPage::setKeyboard(bool on) { page_keyboard(on ? 1 : 0); }
void WebPage::share(const std::string& text) { page_share(text.c_str()); }
void WebPage::copyToClipboard(const std::string& text) { page_copy(text.c_str()); }
void WebPage::openURL(const std::string& url) {
  // rfind from position 0 can match only at the start, so this is a prefix test. It is
  // case-sensitive, and an address with another scheme is dropped without a log line.
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) page_open(url.c_str());
}
bool WebPage::prefersReducedMotion() { return page_reduced_motion() != 0; }
void WebPage::saveDataIfChanged() { page_save(); }
void WebPage::showNotification(const std::string& title, const std::string& body) {
  page_notify(title.c_str(), body.c_str());
}
void WebPage::offerNotifications() { page_offer_notifications(); }
bool WebPage::fetchFont(const std::string& path) { return page_fetch_font(path.c_str()) != 0; }
void WebPage::firstFrameDrawn() { page_first_frame(); }
void WebPage::fetchAsset(const std::string& resourcePath) { page_fetch_asset(resourcePath.c_str()); }
void WebPage::setLanguage(const std::string& code, bool rightToLeft) { page_language(code.c_str(), rightToLeft ? 1 : 0); }
void WebPage::publishAccessibleTree(const std::string& json) { page_access_tree(json.c_str()); }
void WebPage::announce(const std::string& text) { page_announce(text.c_str()); }

}  // namespace platform
