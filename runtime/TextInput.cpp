#include "runtime/TextInput.h"

#include <algorithm>
#include <cassert>

#include "runtime/Button.h"
#include "runtime/Graphemes.h"
#include "runtime/Input.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace rt {
namespace {

// Length in bytes of the UTF-8 sequence starting with `lead`.
int seqLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // stray continuation byte: count it alone
}

}  // namespace

int utf16Length(const std::string& s) {
  int units = 0;
  for (std::size_t i = 0; i < s.size();) {
    int n = seqLength(static_cast<unsigned char>(s[i]));
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

std::string utf16Prefix(const std::string& s, int maxUnits) {
  int units = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    int n = seqLength(static_cast<unsigned char>(s[i]));
    int u = n == 4 ? 2 : 1;
    if (units + u > maxUnits) break;
    units += u;
    i += n;
  }
  return s.substr(0, std::min(i, s.size()));
}

void TextInput::setText(std::string text) {
  const std::size_t end = text.size();
  replace(std::move(text), end);
}

void TextInput::replace(std::string text, std::size_t cursor) {
  if (limit_ > 0 && utf16Length(text) > limit_) text = utf16Prefix(text, limit_);
  cursor_ = std::min(cursor, text.size());
  if (text == text_) {
    refreshLabels();
    return;
  }
  text_ = std::move(text);
  refreshLabels();
  onValueChanged.raise(text_);
}

void TextInput::setCharacterLimit(int limit) {
  assert(limit >= 0);
  if (limit < 0) return;
  limit_ = limit;
  if (limit_ > 0 && utf16Length(text_) > limit_) setText(text_);
}

bool TextInput::focused() const {
  auto* rt = Runtime::currentOrNull();
  return rt && rt->input().focused() == this;
}

void TextInput::focus() {
  if (!interactable_ || !isActiveAndEnabled()) return;
  if (focused()) return;
  runtime().input().setFocus(this);
  cursor_ = text_.size();
  focusedAt_ = runtime().clock().time();
  caretOn_ = true;
  refreshLabels();
}

void TextInput::endEdit() {
  if (focused()) runtime().input().setFocus(nullptr);  // Input calls focusLost()
}

void TextInput::focusLost() {
  caretOn_ = false;
  refreshLabels();
  onEndEdit.raise(text_);
}


void TextInput::typeText(const std::string& utf8) {
  // Only what fits the limit goes in, so text after the cursor is never pushed out.
  std::string piece = utf8;
  if (limit_ > 0) piece = utf16Prefix(piece, std::max(0, limit_ - utf16Length(text_)));
  if (piece.empty()) return;
  replace(text_.substr(0, cursor_) + piece + text_.substr(cursor_), cursor_ + piece.size());
}

void TextInput::deleteBack() {
  if (cursor_ == 0) return;
  const std::size_t from = previousGrapheme(text_, cursor_);
  replace(text_.substr(0, from) + text_.substr(cursor_), from);
}

bool TextInput::handleKey(Key key) {
  switch (key) {
    case Key::Left:
    case Key::Right:
      // Logical order runs right to left in a right-to-left paragraph.
      cursor_ = (key == Key::Right) != rightToLeft(text_) ? nextGrapheme(text_, cursor_)
                                                          : previousGrapheme(text_, cursor_);
      break;
    case Key::Home: cursor_ = 0; break;
    case Key::End: cursor_ = text_.size(); break;
    case Key::Backspace: deleteBack(); break;
    case Key::Delete:
      if (cursor_ < text_.size()) replace(text_.substr(0, cursor_) + text_.substr(nextGrapheme(text_, cursor_)), cursor_);
      break;
    case Key::Space: return true;  // the space arrives as entered text
    case Key::Enter:
    case Key::Tab:
      endEdit();
      return false;  // and the navigation acts on it (the default button, the next control)
    default: return false;
  }
  // A moved cursor shows at once and starts its blink again.
  if (auto* rt = Runtime::currentOrNull()) focusedAt_ = rt->clock().time();
  caretOn_ = true;
  refreshLabels();
  return true;
}

void TextInput::update() {
  if (!focused()) return;
  constexpr double kBlink = 0.5;
  const double now = runtime().clock().time();
  const long long phase = static_cast<long long>((now - focusedAt_) / kBlink);
  const bool on = phase % 2 == 0;
  if (on != caretOn_) {
    caretOn_ = on;
    refreshLabels();
  }
  // A window that sleeps while nothing moves still wakes for the next blink.
  runtime().frames().wakeAt(focusedAt_ + static_cast<double>(phase + 1) * kBlink);
}

void TextInput::onDisable() {
  if (focused()) endEdit();
}

void TextInput::onPointerClick(const PointerEvent&) {
  if (interactableInHierarchy(sceneObject())) focus();
}

void TextInput::refreshLabels() {
  const bool editing = focused();
  if (auto* l = label_.get()) {
    l->setText(text_);
    l->setCaret(editing && caretOn_ ? static_cast<int>(cursor_) : -1);
  }
  if (auto* p = placeholder_.get()) p->sceneObject().setActive(text_.empty() && !editing);
}

}  // namespace rt
