// TextLabel: draws UTF-8 text inside its rect. fontSize is in UI units (scaled to pixels with
// the root's scale factor when drawn). Text never draws outside the rect: wrapped text that
// is too tall, or one-line text that is too wide, is drawn smaller until it fits; with
// ellipsis set, one-line text keeps its size and is cut with "…" instead. Not a pointer target by default, so a label on a button
// lets the tap through to the button's image. Main thread only.
#pragma once

#include <string>
#include <utility>

#include "runtime/Graphic.h"

namespace rt {

class TextLabel : public Graphic {
 public:
  TextLabel() : Graphic(false) {}
  explicit TextLabel(std::string text, float fontSize = 24) : Graphic(false), text_(std::move(text)), fontSize_(fontSize) {}

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  float fontSize() const { return fontSize_; }
  void setFontSize(float size) { fontSize_ = size; }
  TextAlign alignment() const { return align_; }
  void setAlignment(TextAlign a) { align_ = a; }
  TextVAlign verticalAlignment() const { return valign_; }
  void setVerticalAlignment(TextVAlign a) { valign_ = a; }
  bool bold() const { return bold_; }
  void setBold(bool on) { bold_ = on; }
  bool wrap() const { return wrap_; }
  void setWrap(bool on) { wrap_ = on; }
  bool ellipsis() const { return ellipsis_; }
  void setEllipsis(bool on) { ellipsis_ = on; }
  // A text cursor drawn before byte `at` of the text (where the shaped text puts it, so it sits
  // right in right-to-left and mixed text); -1 = none. Drawn even when the text is empty.
  int caret() const { return caret_; }
  void setCaret(int at) { caret_ = at; }

 private:
  std::string text_;
  float fontSize_ = 24;
  TextAlign align_ = TextAlign::Center;
  TextVAlign valign_ = TextVAlign::Middle;
  bool bold_ = false;
  bool wrap_ = true;
  bool ellipsis_ = false;
  int caret_ = -1;
};

}  // namespace rt
