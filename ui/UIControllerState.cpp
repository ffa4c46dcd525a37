// STATE sections: plain reads of the panels and the dialog view, no side effects.
#include "ui/UIControllerState.h"

#include "runtime/SceneObject.h"
#include "ui/DialogBox.h"

namespace {
std::string textOf(const rt::Handle<rt::TextLabel>& label) { return label ? label->text() : std::string(); }
}  // namespace

std::vector<UIStateSection> uiStateSections(std::function<UIController*()> find) {
  std::vector<UIStateSection> out;
  out.emplace_back("screens", [find] {
    auto list = nlohmann::json::array();
    if (UIController* controller = find ? find() : nullptr)
      for (const auto& s : controller->screens)
        if (s && s->IsActive()) list.push_back(toString(s->screenName()));
    return list;
  });
  out.emplace_back("windows", [find] {
    auto list = nlohmann::json::array();
    if (UIController* controller = find ? find() : nullptr)
      for (const auto& w : controller->windows)
        if (w && w->IsActive()) list.push_back(toString(w->type()));
    return list;
  });
  // DialogBox::view() would copy the template; a dump must not change the scene, so read the
  // view only once something made it.
  out.emplace_back("dialog", [] {
    Dialog* v = DialogBox::existingView();
    bool showing = v && v->showingDialog();
    return nlohmann::json{{"showing", showing},
                          {"title", showing ? textOf(v->layout().title) : ""},
                          {"body", showing ? textOf(v->layout().body) : ""}};
  });
  out.emplace_back("loading", [] {
    Dialog* v = DialogBox::existingView();
    bool showing = v && v->showingLoading();
    return nlohmann::json{{"showing", showing}, {"text", showing ? textOf(v->layout().loadingText) : ""}};
  });
  out.emplace_back("toast", [] {
    Dialog* v = DialogBox::existingView();
    bool showing = v && v->showingToast();
    return nlohmann::json{{"showing", showing}, {"text", showing ? textOf(v->layout().toastText) : ""}};
  });
  return out;
}
