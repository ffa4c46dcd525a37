// The STATE sections of the interface for the automation script's `dump`: "screens" and
// "windows" (names of the active panels in the controller's lists, in list order), "dialog"
// {showing, title, body}, "loading" {showing, text} and "toast" {showing, text}. Each section
// reads the live state when the record is collected. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/StateRegistry.h"
#include "core/StateValue.h"
#include "ui/UIController.h"

using ScreensState = state::Value<"screens", std::vector<std::string>>;
using WindowsState = state::Value<"windows", std::vector<std::string>>;

// The dialog view's three layers: the dialog with its title and body, the loading overlay, the
// toast; texts are empty while their layer is not showing.
struct DialogState {
  static constexpr const char* kName = "dialog";
  bool showing = false;
  std::string title, body;
};
void to_json(nlohmann::json& out, const DialogState& d);

struct LoadingState {
  static constexpr const char* kName = "loading";
  bool showing = false;
  std::string text;
};
void to_json(nlohmann::json& out, const LoadingState& l);

struct ToastState {
  static constexpr const char* kName = "toast";
  bool showing = false;
  std::string text;
};
void to_json(nlohmann::json& out, const ToastState& t);

// Provides the five sections into `registry` for as long as `kept` holds them. `controller`
// finds the scene's controller when a section is read (scenes come and go); none reports
// empty lists.
void provideInterfaceState(state::Registry& registry, std::vector<state::Registration>& kept,
                           std::function<UIController*()> controller);
