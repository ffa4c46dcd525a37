// STATE sections: plain reads of the panels and the dialog view, no side effects.
#include "ui/UIControllerState.h"

#include "runtime/SceneObject.h"
#include "ui/DialogBox.h"

namespace {
std::string textOf(const rt::Handle<rt::TextLabel>& label) { return label ? label->text() : std::string(); }

// The names of the controller's active panels of one kind; empty without a controller.
template <class Panel, class NameOf>
nlohmann::json activeNames(const std::function<UIController*()>& find,
                           std::vector<rt::Handle<Panel>> UIController::*panels, NameOf nameOf) {
  auto list = nlohmann::json::array();
  if (UIController* controller = find ? find() : nullptr)
    for (const auto& p : controller->*panels)
      if (p && p->IsActive()) list.push_back(nameOf(*p));
  return list;
}
}  // namespace

std::vector<UIStateSection> uiStateSections(std::function<UIController*()> find) {
  std::vector<UIStateSection> out;
  out.emplace_back("screens", [find] {
    return activeNames(find, &UIController::screens, [](const UIScreen& s) { return toString(s.screenName()); });
  });
  out.emplace_back("windows", [find] {
    return activeNames(find, &UIController::windows, [](const UIWindow& w) { return toString(w.type()); });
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
