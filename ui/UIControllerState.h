// The STATE sections of the interface for the automation script's `dump`: "screens" and
// "windows" (names of the active panels in the controller's lists, in list order), "dialog"
// {showing, title, body}, "loading" {showing, text} and "toast" {showing, text}. Each section
// reads the live state when it is called. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/Handle.h"
#include "ui/UIController.h"

using UIStateSection = std::pair<std::string, std::function<nlohmann::json()>>;

// `controller` finds the scene's controller when a section is read (scenes come and go);
// none reports empty lists.
std::vector<UIStateSection> uiStateSections(std::function<UIController*()> controller);
