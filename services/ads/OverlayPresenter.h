// Draws the house ads with the runtime UI: a root canvas kept across scenes and drawn above
// every scene (high sort order) holding the banner strip along the bottom edge and one
// full-screen panel for interstitials and rewarded videos. The full-screen panel swallows taps
// and carries the close control "AdCloseButton"; the back key closes it too and goes no
// further. Closing a rewarded video before its length has passed reports Skipped, afterwards
// Finished. The canvas is made on first use and
// destroyed with the presenter. Main thread only; needs a current rt::Runtime.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "services/ads/HouseAdNetwork.h"

namespace rt {
class SceneObject;
class TextLabel;
}  // namespace rt

namespace ads {

class OverlayPresenter : public AdPresenter {
 public:
  static constexpr int kSortOrder = 1000;
  static constexpr const char* kCanvasName = "AdCanvas";
  static constexpr const char* kCloseButtonName = "AdCloseButton";

  OverlayPresenter() = default;
  ~OverlayPresenter() override;
  OverlayPresenter(const OverlayPresenter&) = delete;
  OverlayPresenter& operator=(const OverlayPresenter&) = delete;

  bool presentFullScreen(const PlacementContent& content, float rewardedLengthSeconds,
                         std::function<void(ShowResult)> done) override;
  bool presentBanner(const std::string& placementId) override;
  void hideBanner() override;
  void update(float dt) override;

  bool fullScreenVisible() const;
  bool bannerVisible() const;

 private:
  bool ensureCanvas();
  void close();
  void refreshCountdown();

  rt::Handle<rt::SceneObject> canvas_;
  rt::Handle<rt::SceneObject> banner_;
  rt::Handle<rt::SceneObject> fullScreen_;
  rt::Handle<rt::TextLabel> caption_;
  rt::Subscription closeClick_;
  std::function<void(ShowResult)> done_;
  AdKind kind_ = AdKind::Interstitial;
  float elapsed_ = 0;
  float length_ = 0;
};

}  // namespace ads
