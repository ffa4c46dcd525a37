// On the 1080 x 1920 design; cards are centred, content placed from the card's top edge down.
#include "ui/panels/AccountPanels.h"

#include "runtime/Translator.h"
#include "ui/DefaultButton.h"
#include "ui/panels/PanelKit.h"
#include "ui/panels/WindowPanels.h"

using namespace panelkit;

namespace {

// With kTop a negative y leads down into the card; with kBottom a positive y leads up from its
// lower edge.
const rt::Vec2 kTop{0.5f, 1};
const rt::Vec2 kBottom{0.5f, 0};

rt::TextLabel& text(rt::SceneObject& card, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                    const std::string& value, float fontSize, rt::Color color, bool bold = false) {
  return label(node(card, name, pos, size, kTop), value, fontSize, color, bold);
}

}  // namespace

// Creates the card first, because windowCard also fills p.window and the controls need it as their
// parent. The three rows then come from one table. Only the controls are built here; no click
// handlers are attached.
AccountWindowPanel buildAccountWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  AccountWindowPanel p;
  auto& card = windowCard(canvas, UIWindows::AccountWindow, 1180, rt::tr("Your account"), s, p.window);
  const float w = 720, h = s.buttonHeight;
  struct Row {
    const char* name;
    std::string caption, note;
    rt::Color tint;
    float y;
  };
  // The rows start 250 units apart, and each step has to hold the button, a gap of 8 and a note of
  // 56. A buttonHeight above 186 would push a note into the next row.
  const Row rows[] = {
      {"TransferCodeButton", rt::tr("Move to another device"), rt::tr("A code to type on the other device"), s.sky,
       -170},
      {"MyDataButton", rt::tr("My data"), rt::tr("Everything the server keeps about you"), s.purple, -420},
      {"DeleteAccountButton", rt::tr("Delete account"), rt::tr("Your progress, friends and places on the boards"),
       s.coral, -670},
  };
  // Matched to rows by index, so a row added or moved there needs the same change here; otherwise
  // a button lands in the wrong handle or the loop reads past this array.
  rt::Handle<rt::Button>* targets[] = {&p.transferCodeButton, &p.myDataButton, &p.deleteButton};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    *targets[i] = textButton(card, r.name, {0, r.y}, {w, h}, r.caption, r.tint, s.white, s, kTop).button;
    text(card, std::string(r.name) + "Note", {0, r.y - h - 8}, {820, 56}, r.note, kMinBodySize, s.hint);
  }
  p.closeButton = textButton(card, "AccountCloseButton", {0, 60}, {s.buttonWidth, h}, rt::tr("Close"), s.slate,
                             s.white, s, kBottom)
                      .button;
  // Enter presses Close here rather than one of the rows, deletion included.
  p.closeButton->sceneObject().addComponent<DefaultButton>();
  return p;
}

TransferWindowPanel buildTransferWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  TransferWindowPanel p;
  auto& card = windowCard(canvas, UIWindows::TransferWindow, 900, rt::tr("I already play"), s, p.window);
  text(card, "TransferHint", {0, -160}, {800, 170},
       rt::tr("On your other device, open Settings, then Your account,\nand tap Move to another device"),
       s.captionSize, s.hint);
  auto& field = node(card, "TransferCodeInput", {0, -360}, {720, 144}, kTop);
  image(field, s.buttonSprite, s.mist, true);
  auto& input = field.addComponent<rt::TextInput>();
  input.setCharacterLimit(16);
  auto& valueLabel = label(stretched(field, "Text", 36), "", s.bodySize, s.ink, true);
  auto& hintLabel = label(stretched(field, "Placeholder", 36), rt::tr("Transfer code"), s.bodySize, s.hint);
  // Both labels fill the field with the same inset of 36, so typed text takes the placeholder's
  // place.
  input.setTextLabel(&valueLabel);
  input.setPlaceholder(&hintLabel);
  p.codeInput = &input;
  const float h = s.buttonHeight;
  // Centred on -205 and 205 and 390 wide, the two buttons cover -400 to -10 and 10 to 400, leaving
  // a gap of 20.
  p.cancelButton = textButton(card, "TransferCancelButton", {-205, 60}, {390, h}, rt::tr("Back"), s.slate, s.white,
                              s, kBottom)
                       .button;
  p.redeemButton = textButton(card, "TransferRedeemButton", {205, 60}, {390, h}, rt::tr("Bring my account"), s.teal,
                              s.white, s, kBottom)
                       .button;
  p.redeemButton->sceneObject().addComponent<DefaultButton>();
  return p;
}
