// ShareSheet: the share sheet of the desktop build. Copies the message to the clipboard and
// opens a mail draft whose subject is the title and whose body is the message, both through
// the runtime's device (which hands the address to the desktop without a shell).
//
// Every character outside the unreserved set is percent-encoded, so no text can add fields
// to the draft or end its address. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class Device;
}

struct ShareRequest {
  std::string text;     // the message
  std::string title;    // shown as the draft's subject line when no subject is given
  std::string subject;
};

class ShareSheet {
 public:
  static void Share(rt::Device& device, const ShareRequest& request);

  // "mailto:?subject=...&body=..." with both parts percent-encoded.
  static std::string MailDraftAddress(std::string_view subject, std::string_view body);
  // UTF-8 bytes outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex); a line break as %0A.
  static std::string PercentEncode(std::string_view text);
};
