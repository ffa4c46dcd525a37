// Layouts of the settings, achievements and leaderboard windows, on the 1080 x 1920 design.
// Cards are centred; content is placed from the card's top edge down.
#include "ui/panels/ProgressPanels.h"

#include <algorithm>
#include <string>

#include "runtime/AlphaGroup.h"
#include "runtime/Translator.h"
#include "ui/DefaultButton.h"
#include "ui/panels/CardGrowth.h"
#include "ui/LoadingWheel.h"
#include "ui/panels/PanelKit.h"
#include "ui/panels/WindowPanels.h"
#include "runtime/Translator.h"

using namespace panelkit;

namespace {

// Builds the settings, statistics, achievements and leaderboard windows as trees of named nodes,
// and returns for each a panel of handles through which other code fills and wires the controls.
// Every builder starts from a window card, places its content at fixed offsets that are worked out
// to clear the buttons at the bottom, and adds a Close button. The two long lists are not filled
// here: their builders store a row recipe, and separate functions later find a row's parts by the
// names that recipe gave them. Renaming a node therefore means changing its lookup as well.
const rt::Vec2 kTop{0.5f, 1};
// These points serve as anchor and pivot together. From kTop, y is negative and gives the node's
// top edge; from kBottom, y is positive and gives its bottom edge, so 34 leaves 34 units free
// under a button.
const rt::Vec2 kBottom{0.5f, 0};
const rt::Vec2 kLeft{0, 0.5f};
const rt::Vec2 kRight{1, 0.5f};
constexpr float kAchievementRow = 150;
// The settings card on the smallest screen, and at most on a tall one.
constexpr float kSettingsHeight = 1260, kSettingsRoomyHeight = 1760;
// Distance from one row's top to the next: 164 less the row's 150 leaves a gap of 14.
constexpr float kAchievementPitch = 164;

// Gives each label a node of its own, so the name can be looked up later and the box, not the
// text's length, decides where the alignment applies.
rt::TextLabel& text(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                    const std::string& value, float fontSize, rt::Color color, bool bold, rt::Vec2 anchor,
                    rt::TextAlign align = rt::TextAlign::Center) {
  auto& l = label(node(parent, name, pos, size, anchor), value, fontSize, color, bold);
  l.setAlignment(align);
  return l;
}

// A tile with an icon and a switch, its caption under it; the whole tile takes the tap.
constexpr float kTileWidth = 204, kTilePitch = 212;
// x is the tile's centre and y its top edge, both from the card's top centre. Four tiles at a
// pitch of 212 span 3 * 212 + 204 = 840 of the 900-unit card. Inside a tile the icon covers 6 to
// 52 and the switch's target 58 to 202, so the two stay apart. The caption belongs to the card
// rather than the tile, so whatever moves the tile has to move the caption too.
ToggleParts toggleTile(rt::SceneObject& card, const std::string& name, const std::string& icon,
                       const std::string& caption, float x, float y, const PanelStyle& s) {
  auto& tile = node(card, name + "Tile", {x, y}, {kTileWidth, 148}, kTop);
  image(tile, s.buttonSprite, s.mist);
  image(node(tile, "Icon", {6, 4}, {46, 46}, kLeft), icon, s.navy).setPreserveAspect(true);
  auto toggle = switchControl(tile, name, {-2, 0}, {kMinTouchTarget, 144}, kRight, s);
  text(card, name + "Caption", {x, y - 152}, {kTilePitch, 50}, caption, kMinCaptionSize, s.navy, true, kTop);
  return {toggle.button, toggle.tickMark};
}

}  // namespace

// The rows are packed tightly: the second row of avatars ends 1068 units below the top, and the
// bottom buttons begin at 1260 - 34 - 144 = 1082. A row made taller must take its height from
// another. Two rows of four avatars fit; a ninth would start a third row at 1078 and run into the
// buttons. The nodes' names are used again at the end, where the spreading looks them up.
SettingsWindowPanel buildSettingsWindow(rt::SceneObject& canvas, int avatarCount, const PanelStyle& s) {
  SettingsWindowPanel p;
  p.style = s;
  // Made to fit the smallest screen's room (960 x 1270 units over the banner) with every
  // control a full touch target: the switches side by side, the avatars in two rows.
  auto& card = windowCard(canvas, UIWindows::SettingsWindow, kSettingsHeight, rt::tr("Settings"), s, p.window);
  // Four switches in a row; "Motion" off reduces the game's movement to what play needs.
  p.music = toggleTile(card, "MusicToggle", "art/icon_music.svg", rt::tr("Music"), -1.5f * kTilePitch, -156, s);
  p.sfx = toggleTile(card, "SFXToggle", "art/icon_sfx.svg", rt::tr("Sounds"), -0.5f * kTilePitch, -156, s);
  p.vibration =
      toggleTile(card, "VibrationToggle", "art/icon_vibration.svg", rt::tr("Vibrate"), 0.5f * kTilePitch, -156, s);
  p.motion = toggleTile(card, "MotionToggle", "art/icon_motion.svg", rt::tr("Motion"), 1.5f * kTilePitch, -156, s);
  // The title between two pairs of icons: the language and the account on the left, the shop
  // and the statistics on the right.
  constexpr float edge = 16, step = kMinTouchTarget + 8;
  // The corner icons are placed from the card's own corners: the first covers 16 to 160 and the
  // second 168 to 312. They end 154 below the top, just above the switches at 156.
  p.languageButton = iconButton(card, "LanguageButton", {edge, -10}, kMinTouchTarget, "art/icon_language.svg", s.sky, s,
                                {0, 1}).button;
  p.accountButton = iconButton(card, "AccountButton", {edge + step, -10}, kMinTouchTarget, "art/icon_account.svg",
                               s.purple, s, {0, 1}).button;
  p.shopButton = iconButton(card, "SettingsShopButton", {-edge - step, -10}, kMinTouchTarget, "art/coin.svg", s.teal, s,
                            {1, 1}).button;
  p.statisticsButton = iconButton(card, "StatisticsButton", {-edge, -10}, kMinTouchTarget, "art/icon_statistics.svg",
                                  s.sky, s, {1, 1}).button;
  // Narrows the heading to what the icons leave: each side gives up 16 + 152 + 144 + 8 = 320
  // units, so a 900-unit card keeps 260 for the title.
  if (auto* title = card.findChild("Title")) title->rect().setSizeDelta({s.windowWidth - 2 * (edge + step + kMinTouchTarget + 8), 96});

  text(card, "BoardHeading", {0, -362}, {780, 48}, rt::tr("Board, from the next deal"), kMinBodySize, s.navy, true, kTop);
  // The three arrays run in parallel, and their index is also the button's index in
  // difficultyButtons. Reordering one means reordering all of them and whatever reads the buttons
  // by number.
  const char* names[] = {"DifficultyEasy", "DifficultyNormal", "DifficultyHard"};
  const char* captions[] = {rt::trMark("Easy"), rt::trMark("Normal"), rt::trMark("Hard")};
  const char* sizes[] = {rt::trMark("4 x 3, 60 s"), rt::trMark("5 x 4, 45 s"), rt::trMark("6 x 5, 60 s")};
  for (int i = 0; i < 3; ++i) {
    // Centres the three columns at -272, 0 and 272; buttons 260 wide leave 12 units between them.
    const float x = (i - 1) * 272.0f;
    p.difficultyButtons[static_cast<std::size_t>(i)] =
        textButton(card, names[i], {x, -412}, {260, 144}, rt::tr(captions[i]), s.mist, s.navy, s, kTop).button;
    text(card, std::string(names[i]) + "Size", {x, -558}, {260, 46}, rt::digits(rt::tr(sizes[i])), kMinBodySize, s.hint, true, kTop);
  }

  // The name on the left of the lower half, the reminder's column on its right.
  auto& field = node(card, "SettingsNameInput", {-150, -614}, {560, 144}, kTop);
  // The field's image has to take hits, because the labels inside it let taps through.
  image(field, s.buttonSprite, s.mist, true);
  auto& input = field.addComponent<rt::TextInput>();
  input.setCharacterLimit(16);
  // The typed text and the placeholder share one box, inset by 36, so the first typed letter
  // appears where the hint began.
  auto& valueLabel = label(stretched(field, "Text", 36), "", s.bodySize, s.ink, true);
  auto& hintLabel = label(stretched(field, "Placeholder", 36), rt::tr("Your name, 4 letters or more"), s.bodySize, s.hint);
  input.setTextLabel(&valueLabel);
  input.setPlaceholder(&hintLabel);
  p.nameInput = &input;

  // One word, wide enough for its longest translation: never broken inside.
  text(card, "ReminderHeading", {290, -614}, {300, 144}, rt::tr("Reminder"), kMinCaptionSize, s.navy, true, kTop)
      .setWrap(false);
  // Level with the first row of avatars, as the time button below is with the second. The column
  // starts at 175, just right of the last avatar's edge at 95 + 72 = 167.
  auto reminder = switchControl(card, "ReminderToggle", {290, -770}, {200, 144}, kTop, s);
  p.reminder = {reminder.button, reminder.tickMark};
  auto time = textButton(card, "ReminderTimeButton", {290, -924}, {230, 144}, "18:00", s.mist, s.navy, s, kTop);
  p.reminderTimeButton = time.button;
  // Kept so that the time shown can be changed; "18:00" is only the text it starts with.
  p.reminderTimeLabel = time.caption;

  // The avatars in rows of four, left of the reminder's column.
  const int perRow = std::min(avatarCount, 4);
  const float size = kMinTouchTarget, pitch = 150;
  for (int i = 0; i < avatarCount; ++i) {
    // Fills row by row: avatar 5 gets column 1 and row 1, so x is -355 + 150 = -205 and y is -770
    // - 154 = -924.
    const int col = i % std::max(perRow, 1), row = i / std::max(perRow, 1);
    const float x = -355 + static_cast<float>(col) * pitch;
    auto& entry = node(card, "SettingsAvatar" + std::to_string(i), {x, -770 - row * (size + 10)}, {size, size}, kTop);
    auto& bg = image(entry, s.roundButtonSprite, s.mist, true);
    auto& b = entry.addComponent<rt::Button>();
    b.setTargetImage(&bg);
    image(node(entry, "Picture", {0, 4}, {118, 118}), "art/avatar_" + std::to_string(i) + ".svg", s.white)
        .setPreserveAspect(true);
    // The position in this list equals the number in the node's name and in the picture's file
    // name, so a button's index identifies its avatar.
    p.avatarButtons.emplace_back(&b);
  }

  const float h = s.buttonHeight;
  p.saveButton = textButton(card, "SaveProfileButton", {-205, 34}, {390, h}, rt::tr("Save profile"), s.teal, s.white, s,
                            kBottom).button;
  // Enter saves: a name typed into the field is kept, not dropped by a close (the switches
  // apply at once either way).
  p.saveButton->sceneObject().addComponent<DefaultButton>();
  // Mirrors the save button about the card's centre: they cover -400 to -10 and 10 to 400, leaving
  // 20 units between them.
  p.closeButton = textButton(card, "SettingsCloseButton", {205, 34}, {390, h}, rt::tr("Close"), s.slate, s.white, s,
                             kBottom).button;

  // On a tall screen the rows spread out: the room goes between the toggles, the board, the
  // name and the avatars' rows, and above the buttons.
  auto& growth = card.addComponent<CardGrowth>(kSettingsHeight, kSettingsRoomyHeight, s.bannerFraction, s.margin * 2);
  // Takes the node by its name on the card and passes over a name that is not there, so a misspelt
  // one shows up only as a row that stays behind when the card grows.
  auto spread = [&](const std::string& name, float share) {
    if (auto* o = card.findChild(name)) growth.add(*o, share);
  };
  // The tile and its caption are separate children of the card, so both are registered, with equal
  // shares to keep them together. The shares rise from the top of the card to the bottom, which
  // keeps the rows in order.
  for (const char* t : {"MusicToggle", "SFXToggle", "VibrationToggle", "MotionToggle"}) {
    spread(std::string(t) + "Tile", 0.15f);
    spread(std::string(t) + "Caption", 0.15f);
  }
  spread("BoardHeading", 0.35f);
  for (const char* d : names) {
    spread(d, 0.35f);
    spread(std::string(d) + "Size", 0.35f);
  }
  spread("SettingsNameInput", 0.55f);
  spread("ReminderHeading", 0.55f);
  spread("ReminderToggle", 0.72f);
  spread("ReminderTimeButton", 0.86f);
  // Each row of avatars uses the share of the reminder control beside it, 0.72 with the switch and
  // 0.86 with the time button, so the two columns stay level.
  for (int i = 0; i < avatarCount; ++i) spread("SettingsAvatar" + std::to_string(i), i < perRow ? 0.72f : 0.86f);
  return p;
}

// Figures are listed with a running y, so everything under them moves when one is added. With nine
// figures, one for each caption, the last mix-up line ends at 1074 and the Close button begins at
// 1082: there is no room for a tenth without tightening the steps.
StatisticsWindowPanel buildStatisticsWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  StatisticsWindowPanel p;
  p.style = s;
  auto& card = windowCard(canvas, UIWindows::StatisticsWindow, 1260, rt::tr("Statistics"), s, p.window);
  const char* tabs[] = {"StatsAllTab", "StatsEasyTab", "StatsNormalTab", "StatsHardTab"};
  const char* tabCaptions[] = {rt::trMark("All"), rt::trMark("Easy"), rt::trMark("Normal"), rt::trMark("Hard")};
  for (int i = 0; i < 4; ++i) {
    // Centres the tabs at -309, -103, 103 and 309, with 8 units between them.
    auto tab = textButton(card, tabs[i], {(i - 1.5f) * 206.0f, -160}, {198, 144}, rt::tr(tabCaptions[i]), s.mist, s.navy, s,
                          kTop);
    tab.caption->setFontSize(kMinCaptionSize);
    p.tabButtons[static_cast<std::size_t>(i)] = tab.button;
  }
  // Read by the same index as kFigures, so it needs an entry for each figure, in the same order; a
  // figure without a caption would be read past the array's end.
  const char* captions[] = {rt::trMark("Games played"), rt::trMark("Games won"), rt::trMark("Win rate"), rt::trMark("Best score"), rt::trMark("Average score"),
                            rt::trMark("Best time left"), rt::trMark("Current streak"), rt::trMark("Best streak"), rt::trMark("Accuracy")};
  float y = -320;
  // Each value's handle is appended in the order of kFigures, so the index of a figure finds its
  // label in values.
  for (std::size_t i = 0; i < std::size(StatisticsWindowPanel::kFigures); ++i, y -= 56) {
    const std::string name = std::string("Stat") + StatisticsWindowPanel::kFigures[i];
    text(card, name + "Caption", {60, y}, {520, 54}, rt::tr(captions[i]), kMinBodySize, s.ink, false, {0, 1},
         rt::TextAlign::Left);
    // The trailing underscore is needed: a local called node would hide the builder function in
    // its own initialiser.
    auto& node_ = node(card, name + "Value", {-60, y}, {300, 54}, {1, 1});
    auto& value = label(node_, "0", kMinBodySize, s.navy, true);
    value.setAlignment(rt::TextAlign::Right);
    p.values.emplace_back(&value);
  }
  // After the loop y already points at the next free line, so this label follows the figures
  // however many there are. It stays empty until a caller sets it.
  p.source = &text(card, "StatSource", {0, y - 4}, {780, 50}, "", kMinBodySize, s.hint, false, kTop);
  y -= 56;
  text(card, "StatMixupHeading", {0, y}, {780, 50}, rt::tr("Mixed up most"), kMinBodySize, s.navy, true, kTop);
  y -= 50;
  // The lines start blank and are named from 1, while their index in mixups starts from 0.
  for (int i = 0; i < 3; ++i, y -= 48)
    p.mixups[static_cast<std::size_t>(i)] =
        &text(card, "StatMixup" + std::to_string(i + 1), {0, y}, {780, 48}, "", kMinBodySize, s.ink, false, kTop);
  p.closeButton = textButton(card, "StatisticsCloseButton", {0, 34}, {s.buttonWidth, s.buttonHeight}, rt::tr("Close"),
                             s.teal, s.white, s, kBottom).button;
  p.closeButton->sceneObject().addComponent<DefaultButton>();
  return p;
}

// Leaves the list empty: it prepares the scrolling content and the row template, which
// AddAchievementRow uses afterwards. The list ends 1030 units down and the Close button begins at
// 1260 - 50 - 144 = 1066.
AchievementsWindowPanel buildAchievementsWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  AchievementsWindowPanel p;
  p.style = s;
  auto& card = windowCard(canvas, UIWindows::AchievementsWindow, 1260, rt::tr("Achievements"), s, p.window);
  auto& view = node(card, "AchievementList", {0, -160}, {820, 870}, kTop);
  auto& scroll = view.addComponent<rt::ScrollView>();
  // The tint is overwritten at once with full transparency; the image is there for its hits, not
  // for its look.
  image(view, "", s.mist, true).setColor({1, 1, 1, 0});  // takes the drags between rows
  auto& content = view.createChild("Content");
  // Anchored along the view's top edge with its pivot there, the content matches the view's width
  // and grows downwards. It starts with no height, and each added row extends it.
  content.rect().setAnchors({0, 1}, {1, 1});
  content.rect().setPivot({0.5f, 1});
  content.rect().setSizeDelta({0, 0});
  scroll.setContent(&content.rect());
  p.rowsContent = &content.rect();

  // The style is captured by value because the recipe runs after this function has returned, when
  // a reference to the caller's style could be gone. The child names are the paths
  // AddAchievementRow looks up.
  p.rowTemplate = rt::Prefab("AchievementRow", [s](rt::SceneObject& row) {
    row.rect().setAnchors({0.5f, 1}, {0.5f, 1});
    row.rect().setPivot({0.5f, 1});
    row.rect().setSizeDelta({800, kAchievementRow});
    image(row, s.buttonSprite, s.white);
    auto& iconBg = node(row, "IconBg", {22, 6}, {112, 112}, kLeft);
    image(iconBg, s.roundButtonSprite, s.navy);
    image(node(iconBg, "Icon", {0, 4}, {76, 76}), "", s.white).setPreserveAspect(true);
    text(row, "Title", {150, 30}, {470, 56}, "", s.captionSize + 2, s.navy, true, kLeft, rt::TextAlign::Left);
    auto& bar = node(row, "Bar", {150, -22}, {290, 30}, kLeft);
    image(bar, "art/timer_bar_bg.svg", s.white);
    // The bar's progress is the fill amount of this stretched image, from 0 to 1, so its rect
    // never needs resizing.
    auto& fill = image(stretched(bar, "Fill"), "art/timer_bar_fill.svg", s.white);
    fill.setFillMethod(rt::FillMethod::Horizontal);
    fill.setFillAmount(0);
    text(row, "Progress", {452, -22}, {200, 48}, "", kMinBodySize, s.ink, true, kLeft, rt::TextAlign::Left);
    // The coin takes 44 units on the left and the amount 122 on the right, which fits the 170 with
    // 4 to spare.
    auto& reward = node(row, "Reward", {-20, 8}, {170, 60}, kRight);
    image(node(reward, "Coin", {0, 0}, {44, 44}, kLeft), "art/coin.svg", s.white);
    text(reward, "Amount", {0, 0}, {122, 52}, "", kMinBodySize, s.amber, true, kRight, rt::TextAlign::Right);
    auto& done = node(row, "Done", {-40, -40}, {60, 60}, kRight);
    image(done, "art/tick.svg", s.white);
  });
  p.closeButton = textButton(card, "AchievementsCloseButton", {0, 50}, {s.buttonWidth, s.buttonHeight}, rt::tr("Close"),
                             s.teal, s.white, s, kBottom).button;
  p.closeButton->sceneObject().addComponent<DefaultButton>();
  return p;
}

// Makes a new row on every call, so an index used twice gives two rows in the same place. Without
// a content rect or a valid template, or with a negative index, nothing is created and the
// returned parts are empty; callers have to check for that.
AchievementRowParts AddAchievementRow(AchievementsWindowPanel& panel, int index) {
  AchievementRowParts r;
  rt::Rect* content = panel.rowsContent.get();
  if (!content || !panel.rowTemplate.valid() || index < 0) return r;
  auto& row = panel.rowTemplate.instantiate(content->sceneObject());
  row.rect().setAnchoredPosition({0, -8 - index * kAchievementPitch});
  // Index 2 puts the row at -8 - 328 = -336 and asks for a height of 16 + 3 * 164 = 508. Taking
  // the larger of the old and new heights lets rows arrive in any order without cutting off a
  // later one.
  content->setSizeDelta({0, std::max(content->sizeDelta().y, 16 + (index + 1) * kAchievementPitch)});
  r.object = &row;
  r.background = row.getComponent<rt::Image>();
  // Walks a path one child at a time: "IconBg/Icon" finds IconBg first and then Icon inside it. A
  // missing step ends the walk with null.
  auto find = [&row](const char* path) -> rt::SceneObject* {
    rt::SceneObject* at = &row;
    std::string rest = path;
    while (at && !rest.empty()) {
      auto slash = rest.find('/');
      at = at->findChild(rest.substr(0, slash));
      // With no slash left, the part just looked up was the last one, and the empty remainder ends
      // the loop.
      rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    return at;
  };
  // Each part is looked up on its own, so one that is missing leaves its field unset and does not
  // stop the others.
  if (auto* o = find("IconBg/Icon")) r.icon = o->getComponent<rt::Image>();
  if (auto* o = find("Bar/Fill")) r.progressFill = o->getComponent<rt::Image>();
  if (auto* o = find("Title")) r.title = o->getComponent<rt::TextLabel>();
  if (auto* o = find("Progress")) r.progress = o->getComponent<rt::TextLabel>();
  if (auto* o = find("Reward/Amount")) r.reward = o->getComponent<rt::TextLabel>();
  r.doneMark = find("Done");
  return r;
}

// Stacks a board name, two bars of buttons and the list, which ends at 510 + 536 = 1046, 20 units
// above the Close button. Rows are not made here: buildRow is stored for the code that fills the
// list, and FindLeaderboardRowParts reads back what it made.
LeaderboardWindowPanel buildLeaderboardWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  LeaderboardWindowPanel p;
  p.style = s;
  auto& card = windowCard(canvas, UIWindows::LeaderboardWindow, 1260, rt::tr("Leaderboard"), s, p.window);
  p.boardLabel = &text(card, "BoardName", {0, -146}, {780, 48}, rt::tr("Normal board"), s.captionSize, s.hint, false, kTop);
  const char* names[] = {"TopTab", "AroundTab", "FriendsTab"};
  const char* captions[] = {rt::trMark("Top"), rt::trMark("Around me"), rt::trMark("Friends")};
  for (int i = 0; i < 3; ++i) {
    // Centres the tabs at -292, 0 and 292, 8 units apart; the index in tabButtons follows the
    // order of the names.
    auto tab = textButton(card, names[i], {(i - 1) * 292.0f, -198}, {284, 144}, rt::tr(captions[i]), s.mist, s.navy, s, kTop);
    tab.caption->setFontSize(kMinCaptionSize);
    p.tabButtons[static_cast<std::size_t>(i)] = tab.button;
  }

  // The daily boards' bar: the switch, then the day with its steps.
  auto daily = textButton(card, "DailyTab", {-285, -354}, {250, 144}, rt::tr("Daily"), s.mist, s.navy, s, kTop);
  daily.caption->setFontSize(kMinCaptionSize);
  p.dailyButton = daily.button;
  p.dailyCaption = daily.caption;
  auto back = textButton(card, "DayBackButton", {-78, -354}, {144, 144}, "<", s.sky, s.white, s, kTop);
  back.object->addComponent<rt::AlphaGroup>();  // fades the step while it leads nowhere
  p.dayBackButton = back.button;
  // Fills the space between the two step buttons: it covers 4 to 256, with the back button ending
  // at -6 and the forward button starting at 266.
  p.dayLabel = &text(card, "DayLabel", {130, -354}, {252, 144}, "", kMinBodySize, s.navy, true, kTop);
  auto forward = textButton(card, "DayForwardButton", {338, -354}, {144, 144}, ">", s.sky, s.white, s, kTop);
  forward.object->addComponent<rt::AlphaGroup>();
  p.dayForwardButton = forward.button;

  auto& view = node(card, "LeaderboardList", {0, -510}, {820, 536}, kTop);
  image(view, "", s.mist, true);
  auto& scroll = view.addComponent<rt::ScrollView>();
  auto& content = view.createChild("Content");
  // A top-left pivot keeps the first row in place while the content's height changes.
  content.rect().setPivot({0, 1});
  scroll.setContent(&content.rect());
  p.list = &view;
  // Holds its own copy of the style, since rows are built long after the caller's may have gone.
  // Everything that differs between players is left blank here and set through the names.
  p.buildRow = [s](rt::SceneObject& row) {
    row.rect().setSizeDelta({800, kLeaderboardRowHeight});
    auto& bg = image(row, s.buttonSprite, s.white, true);
    // The row's tap (add a friend) and its Watch button lie side by side, never one over the other.
    auto& tap = node(row, "RowTap", {0, 0}, {800 - kLeaderboardWatchWidth, kLeaderboardRowHeight}, kLeft);
    image(tap, "", {1, 1, 1, 0}, true);
    // The tap area is invisible, so the button is given the row's background as its target image
    // and its feedback shows across the whole row.
    tap.addComponent<rt::Button>().setTargetImage(&bg);
    text(row, "Position", {14, 6}, {90, 60}, "", s.bodySize, s.navy, true, kLeft);
    auto& pic = node(row, "Avatar", {112, 6}, {88, 88}, kLeft);
    image(pic, "", s.white).setPreserveAspect(true);
    // A long name keeps its size and is cut short.
    auto& name = text(row, "Name", {212, 6}, {200, 60}, "", s.bodySize - 2, s.ink, true, kLeft, rt::TextAlign::Left);
    name.setWrap(false);
    name.setEllipsis(true);
    // Ends 8 units left of the Watch button, so a right-aligned score never runs under it.
    text(row, "Value", {-kLeaderboardWatchWidth - 8, 6}, {136, 60}, "", s.bodySize, s.sky, true, kRight,
         rt::TextAlign::Right);
    auto watch = textButton(row, "WatchButton", {0, 0}, {kLeaderboardWatchWidth, kLeaderboardRowHeight}, rt::tr("Watch"),
                            s.teal, s.white, s, kRight);
    // One word: drawn smaller if a language's is too long, never broken inside.
    watch.caption->setFontSize(kMinCaptionSize);
    watch.caption->setWrap(false);
    // Adds a margin of 12 on the right, where textButton leaves none; its left margin of 16 stays.
    watch.caption->sceneObject().rect().setOffsetMax({-12, 0});
  };
  // A child of the view and not of the scrolling content, so it stays centred while the rows move.
  // It starts hidden, and whoever loads the list switches it on and off.
  auto& wheel = node(view, "LoadingWheel", {0, 0}, {120, 120});
  image(wheel, "art/loading_wheel.svg", s.navy);
  wheel.addComponent<LoadingWheel>();
  wheel.setActive(false);
  p.loadingWheel = &wheel;
  auto& message = node(view, "Message", {0, 0}, {760, 200});
  p.message = &label(message, "", s.bodySize, s.hint, true);
  p.message->setWrap(true);
  p.closeButton = textButton(card, "LeaderboardCloseButton", {0, 50}, {s.buttonWidth, s.buttonHeight}, rt::tr("Close"),
                             s.teal, s.white, s, kBottom).button;
  p.closeButton->sceneObject().addComponent<DefaultButton>();
  // Hidden at first because it shares the bottom line with Close: it covers 10 to 410, while Close
  // at its full 560 units covers -280 to 280. Close has to make way before this one is shown.
  auto winner = textButton(card, "WatchWinnerButton", {210, 50}, {400, s.buttonHeight}, rt::tr("Watch winner"), s.sky,
                           s.white, s, kBottom);
  winner.caption->setFontSize(kMinCaptionSize);
  p.watchWinnerButton = winner.button;
  winner.object->setActive(false);
  return p;
}

// Expects a row that buildRow has laid out. A name that is not found leaves its part unset, so
// callers should test a part before using it.
LeaderboardRowParts FindLeaderboardRowParts(rt::SceneObject& row) {
  LeaderboardRowParts r;
  r.background = row.getComponent<rt::Image>();
  if (auto* o = row.findChild("RowTap")) r.button = o->getComponent<rt::Button>();
  if (auto* o = row.findChild("WatchButton")) r.watch = o->getComponent<rt::Button>();
  // Returns null both for a missing child and for one that carries no label.
  auto labelOf = [&row](const char* name) -> rt::TextLabel* {
    auto* o = row.findChild(name);
    return o ? o->getComponent<rt::TextLabel>() : nullptr;
  };
  r.position = labelOf("Position");
  r.name = labelOf("Name");
  r.value = labelOf("Value");
  if (auto* o = row.findChild("Avatar")) r.avatar = o->getComponent<rt::Image>();
  return r;
}
