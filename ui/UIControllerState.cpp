// STATE sections: plain reads of the panels and the dialog view, no side effects.
#include "ui/UIControllerState.h"

#include "runtime/SceneObject.h"
#include "ui/DialogBox.h"

namespace {
std::string textOf(const rt::Handle<rt::TextLabel>& label) { return label ? label->text() : std::string(); }

// The names of the controller's active panels of one kind; empty without a controller.
template <class Panel, class NameOf>
std::vector<std::string> activeNames(const std::function<UIController*()>& find,
                                     std::vector<rt::Handle<Panel>> UIController::*panels, NameOf nameOf) {
  std::vector<std::string> list;
  if (UIController* controller = find ? find() : nullptr)
    for (const auto& p : controller->*panels)
      if (p && p->IsActive()) list.push_back(nameOf(*p));
  return list;
}
}  // namespace

void to_json(nlohmann::json& out, const DialogState& d) {
  out = {{"showing", d.showing}, {"title", d.title}, {"body", d.body}};
}
void to_json(nlohmann::json& out, const LoadingState& l) { out = {{"showing", l.showing}, {"text", l.text}}; }
void to_json(nlohmann::json& out, const ToastState& t) { out = {{"showing", t.showing}, {"text", t.text}}; }

void provideInterfaceState(state::Registry& registry, std::vector<state::Registration>& kept,
                           std::function<UIController*()> find) {
  kept.push_back(registry.provide([find] {
    return ScreensState{activeNames(find, &UIController::screens, [](const UIScreen& s) { return toString(s.screenName()); })};
  }));
  kept.push_back(registry.provide([find] {
    return WindowsState{activeNames(find, &UIController::windows, [](const UIWindow& w) { return toString(w.type()); })};
  }));
  // DialogBox::view() would copy the template; a dump must not change the scene, so read the
  // view only once something made it.
  kept.push_back(registry.provide([] {
    Dialog* v = DialogBox::existingView();
    if (!v || !v->showingDialog()) return DialogState{};
    return DialogState{true, textOf(v->layout().title), textOf(v->layout().body)};
  }));
  kept.push_back(registry.provide([] {
    Dialog* v = DialogBox::existingView();
    if (!v || !v->showingLoading()) return LoadingState{};
    return LoadingState{true, textOf(v->layout().loadingText)};
  }));
  kept.push_back(registry.provide([] {
    Dialog* v = DialogBox::existingView();
    if (!v || !v->showingToast()) return ToastState{};
    return ToastState{true, textOf(v->layout().toastText)};
  }));
}
