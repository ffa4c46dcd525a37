// The canvas lives in the runtime's kept scene, so scene loads never take an ad down with them.
// Closing only deactivates the panel; the same objects serve the next ad.
#include "services/ads/OverlayPresenter.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "runtime/BackKeyHandler.h"
#include "runtime/Button.h"
#include "runtime/Image.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "runtime/UIScaler.h"
#include "runtime/Translator.h"

namespace ads {
namespace {

// On the full-screen panel: the back key closes the ad, as a phone's back key does, and nothing
// under it sees the key.
class CloseOnBackKey : public rt::Component, public rt::BackKeyHandler {
 public:
  explicit CloseOnBackKey(std::function<void()> close) : close_(std::move(close)) {}
  bool onBackKey() override {
    close_();
    return true;
  }

 private:
  std::function<void()> close_;
};

// Reference units at the top of the full-screen ad kept for the caption and the close control.
constexpr float kCaptionBand = 260;
// Around the full-screen panel's games, and between them.
constexpr float kMargin = 40, kGap = 20;
// Of a game's block on the full-screen panel, from the bottom: its line, its title, its picture.
constexpr float kLineTop = 0.18f, kTitleTop = 0.36f;
constexpr float kTitleSize = 72, kLineSize = 44;
// The banner's parts in strips of its height: the margin round them, the title's and the
// line's letters over each other, and side by side on a strip this many heights wide (the
// title taking the first part of the words' width).
constexpr float kBannerPad = 0.12f, kBannerTitle = 0.38f, kBannerLine = 0.28f;
constexpr float kBannerOneRow = 10, kBannerRowTitle = 0.5f, kBannerRowLine = 0.36f, kBannerRowSplit = 0.3f;
// The tile puzzle's picture, width over height.
constexpr float kTilesAspect = 436.0f / 280.0f;

// Our own games: their pictures, titles and lines.
struct HouseGame {
  const char* picture;
  const char* title;
  const char* line;
};
constexpr HouseGame kGames[] = {
    {"art/ad_tiles.svg", rt::trMark("Tessel Tides"), rt::trMark("Slide the tiles until every row matches")},
    {"art/ad_bubbles.svg", rt::trMark("Bubblewick"), rt::trMark("Pop bubbles in threes, free to play")},
};
// The banner's line about the first game: the strip has room for a few words only.
constexpr const char* kBannerLineText = rt::trMark("Slide tiles, match rows");

rt::SceneObject& stretchedChild(rt::SceneObject& parent, const char* name) {
  auto& child = parent.createChild(name);
  child.rect().stretchToParent();
  return child;
}

// A label filling the band of its parent between heights `bottom` and `top` (fractions).
rt::TextLabel& bandLabel(rt::SceneObject& parent, const char* name, float bottom, float top, float size, bool bold) {
  auto& o = parent.createChild(name);
  o.rect().setAnchors({0, bottom}, {1, top});
  o.rect().setSizeDelta({0, 0});
  auto& label = o.addComponent<rt::TextLabel>("", size);
  label.setBold(bold);
  return label;
}

}  // namespace

OverlayPresenter::~OverlayPresenter() {
  closeClick_.reset();
  if (auto* canvas = canvas_.get()) canvas->destroy();
}

bool OverlayPresenter::ensureCanvas() {
  if (canvas_) return true;
  auto* runtime = rt::Runtime::currentOrNull();
  if (!runtime) return false;

  auto& canvas = runtime->scenes().keptScene().createObject(kCanvasName);
  auto& scaler = canvas.addComponent<rt::UIScaler>(rt::Vec2{1080, 1920}, 0.5f);
  scaler.setSortOrder(kSortOrder);
  canvas_ = &canvas;

  auto& banner = canvas.createChild("AdBanner");
  banner.rect().setAnchors({0, 0}, {1, kBannerHeightFraction});
  banner.rect().setSizeDelta({0, 0});
  banner.rect().setAnchoredPosition({0, 0});
  banner.addComponent<rt::Image>("art/ad_banner.svg");
  // Picture, words and play mark: sized by the strip's height in layout().
  auto& bannerPicture = banner.createChild("AdBannerPicture");
  bannerPicture.rect().setAnchors({0, 0}, {0, 1});
  bannerPicture.rect().setPivot({0, 0.5f});
  bannerPicture.addComponent<rt::Image>(kGames[0].picture).setPreserveAspect(true);
  bannerPicture_ = &bannerPicture;
  auto& bannerPlay = banner.createChild("AdBannerPlay");
  bannerPlay.rect().setAnchors({1, 0}, {1, 1});
  bannerPlay.rect().setPivot({1, 0.5f});
  bannerPlay.addComponent<rt::Image>("art/ad_play.svg").setPreserveAspect(true);
  bannerPlay_ = &bannerPlay;
  auto& words = banner.createChild("AdBannerWords");
  words.rect().stretchToParent();
  bannerWords_ = &words;
  bannerTitle_ = &bandLabel(words, "AdBannerTitle", 0.5f, 1, 0, true);
  bannerLine_ = &bandLabel(words, "AdBannerLine", 0, 0.5f, 0, false);
  for (auto* label : {bannerTitle_.get(), bannerLine_.get()}) {
    label->setAlignment(rt::TextAlign::Left);
    label->setWrap(false);
  }
  banner.setActive(false);
  banner_ = &banner;

  // Later siblings draw on top: the full-screen panel covers the banner too.
  auto& panel = stretchedChild(canvas, "AdFullScreen");
  panel.addComponent<rt::Image>("", rt::Color{0, 0, 0, 0.9f});  // takes every tap behind the ad
  panel.addComponent<CloseOnBackKey>([this] { close(); });
  stretchedChild(panel, "AdBackdrop").addComponent<rt::Image>("art/ad_interstitial.svg");
  // The games fill what the caption band at the top leaves, so the caption never covers them.
  auto& games = stretchedChild(panel, "AdGames");
  games.rect().setOffsetMin({kMargin, kMargin});
  games.rect().setOffsetMax({-kMargin, -kCaptionBand});
  for (std::size_t i = 0; i < std::size(games_); ++i) {
    auto& block = games.createChild("AdGame" + std::to_string(i + 1));
    auto& picture = block.createChild("Picture");
    picture.rect().setAnchors({0, kTitleTop}, {1, 1});
    picture.rect().setSizeDelta({0, 0});
    picture.addComponent<rt::Image>(kGames[i].picture).setPreserveAspect(true);
    games_[i].object = &block;
    games_[i].title = &bandLabel(block, "Title", kLineTop, kTitleTop, kTitleSize, true);
    games_[i].line = &bandLabel(block, "Line", 0, kLineTop, kLineSize, false);
  }

  auto& caption = panel.createChild("AdCaption");
  caption.rect().setAnchors({0, 1}, {1, 1});
  caption.rect().setPivot({0.5f, 1});
  caption.rect().setAnchoredPosition({0, -160});
  caption.rect().setSizeDelta({-80, 80});
  auto& label = caption.addComponent<rt::TextLabel>("", 48.0f);
  label.setBold(true);
  caption_ = &label;

  auto& closeObject = panel.createChild(kCloseButtonName);
  closeObject.rect().setAnchors({1, 1}, {1, 1});
  closeObject.rect().setPivot({1, 1});
  closeObject.rect().setAnchoredPosition({-32, -32});
  closeObject.rect().setSizeDelta({110, 110});
  auto& closeImage = closeObject.addComponent<rt::Image>("art/icon_close.svg", rt::Color{1, 1, 1, 0.9f});
  auto& button = closeObject.addComponent<rt::Button>();
  button.setTargetImage(&closeImage);
  closeClick_ = button.onClick.add([this] { this->close(); });
  panel.setActive(false);
  fullScreen_ = &panel;
  return true;
}

bool OverlayPresenter::presentFullScreen(const PlacementContent& content, float rewardedLengthSeconds,
                                         std::function<void(ShowResult)> done) {
  if (fullScreenVisible() || !ensureCanvas()) return false;
  kind_ = content.kind;
  elapsed_ = 0;
  length_ = content.kind == AdKind::Rewarded ? rewardedLengthSeconds : 0;
  done_ = std::move(done);
  refreshCountdown();
  showWords();
  layout();
  fullScreen_->setActive(true);
  return true;
}

void OverlayPresenter::close() {
  if (!fullScreenVisible()) return;
  fullScreen_->setActive(false);
  ShowResult result = kind_ == AdKind::Rewarded && elapsed_ < length_ ? ShowResult::Skipped : ShowResult::Finished;
  // The callback may show the next ad: take it out first.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(result);
}

void OverlayPresenter::refreshCountdown() {
  if (!caption_) return;
  if (kind_ != AdKind::Rewarded) {
    caption_->setText(rt::tr("Try our other games!"));
  } else if (elapsed_ < length_) {
    caption_->setText(rt::fill(rt::tr("Reward in {n} s"), {{"n", rt::num(static_cast<int>(std::ceil(length_ - elapsed_)))}}));
  } else {
    caption_->setText(rt::tr("Reward earned! Close to collect"));
  }
}

void OverlayPresenter::showWords() {
  if (auto* l = bannerTitle_.get()) l->setText(rt::tr(kGames[0].title));
  if (auto* l = bannerLine_.get()) l->setText(rt::tr(kBannerLineText));
  for (std::size_t i = 0; i < std::size(games_); ++i) {
    if (auto* l = games_[i].title.get()) l->setText(rt::tr(kGames[i].title));
    if (auto* l = games_[i].line.get()) l->setText(rt::tr(kGames[i].line));
  }
}

void OverlayPresenter::layout() {
  auto* canvas = canvas_.get();
  if (!canvas) return;
  if (auto* banner = banner_.get(); banner && banner->activeSelf()) {
    const float h = banner->rect().size().y, pad = h * kBannerPad, inner = h - 2 * pad;
    const float pictureWidth = inner * kTilesAspect;
    bannerPicture_->rect().setAnchoredPosition({pad, 0});
    bannerPicture_->rect().setSizeDelta({pictureWidth, -2 * pad});
    bannerPlay_->rect().setAnchoredPosition({-pad, 0});
    bannerPlay_->rect().setSizeDelta({inner, -2 * pad});
    bannerWords_->rect().setOffsetMin({2 * pad + pictureWidth, pad});
    bannerWords_->rect().setOffsetMax({-2 * pad - inner, -pad});
    const float width = banner->rect().size().x - 4 * pad - pictureWidth - inner;
    const bool oneRow = width > h * kBannerOneRow;
    auto& title = bannerTitle_->sceneObject().rect();
    auto& line = bannerLine_->sceneObject().rect();
    if (oneRow) {
      title.setAnchors({0, 0}, {kBannerRowSplit, 1});
      line.setAnchors({kBannerRowSplit, 0}, {1, 1});
    } else {
      title.setAnchors({0, 0.5f}, {1, 1});
      line.setAnchors({0, 0}, {1, 0.5f});
    }
    bannerTitle_->setFontSize(h * (oneRow ? kBannerRowTitle : kBannerTitle));
    bannerLine_->setFontSize(h * (oneRow ? kBannerRowLine : kBannerLine));
  }
  if (fullScreen_) {
    // Stacked on a screen taller than wide, side by side otherwise.
    const rt::Vec2 size = canvas->rect().size();
    const bool stacked = size.y >= size.x;
    for (std::size_t i = 0; i < std::size(games_); ++i) {
      auto& r = games_[i].object->rect();
      const float first = i == 0 ? 1.0f : 0.0f;
      if (stacked) {
        r.setAnchors({0, 0.5f * first}, {1, 0.5f + 0.5f * first});
        r.setSizeDelta({0, -kGap});
      } else {
        r.setAnchors({0.5f * (1 - first), 0}, {1 - 0.5f * first, 1});
        r.setSizeDelta({-kGap, 0});
      }
      r.setAnchoredPosition({0, 0});
    }
  }
}

void OverlayPresenter::update(float dt) {
  layout();
  if (!fullScreenVisible()) return;
  elapsed_ += dt;
  refreshCountdown();
}

bool OverlayPresenter::presentBanner(const std::string&) {
  if (!ensureCanvas()) return false;
  showWords();
  banner_->setActive(true);
  layout();
  return true;
}

void OverlayPresenter::hideBanner() {
  if (auto* banner = banner_.get()) banner->setActive(false);
}

const rt::SceneObject* OverlayPresenter::fullScreenObject() {
  return ensureCanvas() ? fullScreen_.get() : nullptr;
}

bool OverlayPresenter::fullScreenVisible() const {
  auto* panel = fullScreen_.get();
  return panel && panel->activeSelf();
}


}  // namespace ads
