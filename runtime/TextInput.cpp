#include "runtime/TextInput.h"

#include <cassert>

#include "runtime/Button.h"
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
  if (limit_ > 0 && utf16Length(text) > limit_) text = utf16Prefix(text, limit_);
  if (text == text_) return;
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
  runtime().input().setFocus(this);
}

void TextInput::endEdit() {
  if (focused()) runtime().input().setFocus(nullptr);  // Input calls focusLost()
}

void TextInput::focusLost() { onEndEdit.raise(text_); }

void TextInput::typeText(const std::string& utf8) {
  std::string next = text_ + utf8;
  if (limit_ > 0) next = utf16Prefix(next, limit_);
  setText(std::move(next));
}

void TextInput::deleteBack() {
  if (text_.empty()) return;
  std::size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  setText(text_.substr(0, i));
}

void TextInput::onDisable() {
  if (focused()) endEdit();
}

void TextInput::onPointerClick(const PointerEvent&) {
  if (interactableInHierarchy(sceneObject())) focus();
}

void TextInput::refreshLabels() {
  if (auto* l = label_.get()) l->setText(text_);
  if (auto* p = placeholder_.get()) p->sceneObject().setActive(text_.empty());
}

}  // namespace rt
