// The canvas lives in the runtime's kept scene, so scene loads never take an ad down with them.
// Closing only deactivates the panel; the same objects serve the next ad.
#include "services/ads/OverlayPresenter.h"

#include <cmath>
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

rt::SceneObject& stretchedChild(rt::SceneObject& parent, const char* name) {
  auto& child = parent.createChild(name);
  child.rect().stretchToParent();
  return child;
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
  banner.addComponent<rt::Image>("", rt::Color{0.08f, 0.08f, 0.12f, 1});
  auto& bannerArt = stretchedChild(banner, "AdBannerArt");
  bannerArt.addComponent<rt::Image>("art/ad_banner.svg").setPreserveAspect(true);
  banner.setActive(false);
  banner_ = &banner;

  // Later siblings draw on top: the full-screen panel covers the banner too.
  auto& panel = stretchedChild(canvas, "AdFullScreen");
  panel.addComponent<rt::Image>("", rt::Color{0, 0, 0, 0.9f});  // takes every tap behind the ad
  panel.addComponent<CloseOnBackKey>([this] { close(); });
  // The art fills what the caption band at the top leaves: over the art the caption covered
  // its play button (at the bottom) or its pictures (on a wide screen).
  auto& art = stretchedChild(panel, "AdArt");
  art.rect().setOffsetMax({0, -kCaptionBand});
  art.addComponent<rt::Image>("art/ad_interstitial.svg").setPreserveAspect(true);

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

void OverlayPresenter::update(float dt) {
  if (!fullScreenVisible()) return;
  elapsed_ += dt;
  refreshCountdown();
}

bool OverlayPresenter::presentBanner(const std::string&) {
  if (!ensureCanvas()) return false;
  banner_->setActive(true);
  return true;
}

void OverlayPresenter::hideBanner() {
  if (auto* banner = banner_.get()) banner->setActive(false);
}

bool OverlayPresenter::fullScreenVisible() const {
  auto* panel = fullScreen_.get();
  return panel && panel->activeSelf();
}

bool OverlayPresenter::bannerVisible() const {
  auto* banner = banner_.get();
  return banner && banner->activeSelf();
}

}  // namespace ads
