// Layouts of the two windows about the account itself: AccountWindow (from the settings
// window's AccountButton: a transfer code for another device, "My data", deleting the account)
// and TransferWindow (from the sign-up's AlreadyPlayButton: typing a code read off the other
// device).
#pragma once

#include "runtime/Button.h"
#include "runtime/Handle.h"
#include "runtime/SceneObject.h"
#include "runtime/TextInput.h"
#include "ui/UIWindow.h"
#include "ui/panels/PanelStyle.h"

struct AccountWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::Button> transferCodeButton;  // "TransferCodeButton"
  rt::Handle<rt::Button> myDataButton;        // "MyDataButton"
  rt::Handle<rt::Button> deleteButton;        // "DeleteAccountButton", in the destructive colour
  rt::Handle<rt::Button> closeButton;         // "AccountCloseButton"
};

struct TransferWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::TextInput> codeInput;    // "TransferCodeInput"
  rt::Handle<rt::Button> redeemButton;    // "TransferRedeemButton", the default
  rt::Handle<rt::Button> cancelButton;    // "TransferCancelButton": back to the sign-up
};

AccountWindowPanel buildAccountWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
TransferWindowPanel buildTransferWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
