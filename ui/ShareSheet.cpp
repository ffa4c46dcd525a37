// The clipboard copy comes first: where no mail client is set up, the message is still at
// hand to paste anywhere.
#include "ui/ShareSheet.h"

#include "runtime/Device.h"
#include "runtime/Log.h"

namespace {

// Explicit ranges keep the answer independent of the locale; bytes from 0x80 up fall outside them
// all.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string ShareSheet::PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: each byte becomes three characters, so the appends below never reallocate.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // High half first: a space, 0x20, gives %20. The unsigned byte keeps the shift within 0..15,
      // inside kHex.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
  return out;
}

std::string ShareSheet::MailDraftAddress(std::string_view subject, std::string_view body) {
  return "mailto:?subject=" + PercentEncode(subject) + "&body=" + PercentEncode(body);
}

void ShareSheet::Share(rt::Device& device, const ShareRequest& request) {
  // Binds to a string inside the request, which outlives this call, so nothing is copied.
  const std::string& subject = request.subject.empty() ? request.title : request.subject;
  rt::Log::info("ShareSheet " + request.title);
  device.setClipboardText(request.text);
  device.openURL(MailDraftAddress(subject, request.text));
}
