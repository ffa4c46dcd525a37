// TextInput: an editable one-line text field. A tap focuses it; while focused it takes the
// text entered (inserted at the cursor; pasting is entering text) and the editing keys from
// Input: left/right move the cursor by a grapheme cluster (a letter with its marks, a joined
// emoji) the way the arrow points, so in a right-to-left name they step through the text
// backwards; home/end go to the ends, backspace and delete remove the cluster before / after it;
// enter and tab end editing and go on to the keyboard navigation. The text is kept in logical
// order; while focused the label draws a blinking cursor at the cursor's byte (half a second on,
// half off, by the game clock; the renderer places it from the shaped text) and the placeholder
// hides. characterLimit (0 = none) counts UTF-16 code units, as the game's texts are measured.
// onValueChanged follows every change of the text (typing or setText); onEndEdit follows enter,
// a tap elsewhere, or deactivation while focused. The text label shows the text, the
// placeholder label shows while the text is empty. Main thread only.
#pragma once

#include <string>

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Input.h"
#include "runtime/PointerHandler.h"
#include "runtime/TextLabel.h"

namespace rt {

class TextInput : public Component, public PointerHandler {
 public:
  Event<TextInput, const std::string&> onValueChanged;
  Event<TextInput, const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to characterLimit); raises onValueChanged when it changed.
  void setText(std::string text);
  int characterLimit() const { return limit_; }
  // REQUIRES: limit >= 0. Cuts the current text when it is longer.
  void setCharacterLimit(int limit);
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }

  void setTextLabel(TextLabel* label) { label_ = Handle<TextLabel>(label); refreshLabels(); }
  void setPlaceholder(TextLabel* label) { placeholder_ = Handle<TextLabel>(label); refreshLabels(); }
  TextLabel* textLabel() const { return label_.get(); }
  TextLabel* placeholder() const { return placeholder_.get(); }

  bool focused() const;
  void focus();
  // Ends editing: drops the focus and raises onEndEdit. Nothing when not focused.
  void endEdit();

  // From Input: the focus moved away (raises onEndEdit).
  void focusLost();
  // From Input while focused.
  void typeText(const std::string& utf8);
  void deleteBack();
  // True when the key was an editing key and is used up.
  bool handleKey(Key key);
  // Cursor position in bytes of text(), always at a character boundary.
  std::size_t cursor() const { return cursor_; }
  // The cursor shows (focused and in the "on" half of its blink).
  bool cursorShown() const { return caretOn_; }

  void start() override { refreshLabels(); }
  void update() override;
  void onDisable() override;
  void onPointerClick(const PointerEvent&) override;

 private:
  void refreshLabels();
  void replace(std::string text, std::size_t cursor);
  std::string text_;
  std::size_t cursor_ = 0;
  bool caretOn_ = false;
  double focusedAt_ = 0;
  int limit_ = 0;
  bool interactable_ = true;
  Handle<TextLabel> label_;
  Handle<TextLabel> placeholder_;
};

// UTF-16 code units of a UTF-8 string, and its longest prefix of at most `units` of them
// (never splitting a character).
int utf16Length(const std::string& utf8);
std::string utf16Prefix(const std::string& utf8, int units);

}  // namespace rt
