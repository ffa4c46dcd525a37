// The dialog template: the Dialog view with its three layers (dialog card, loading overlay
// with the spinning wheel, toast), laid out full-screen. DialogBox copies it on first use.
// Controls are named DialogOKButton, DialogYesButton and DialogNoButton for scripts.
#pragma once

#include "runtime/Prefab.h"
#include "ui/panels/PanelStyle.h"

rt::Prefab makeDialogTemplate(const PanelStyle& style = {});
