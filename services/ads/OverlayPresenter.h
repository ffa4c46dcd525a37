// Draws the house ads with the runtime UI: a root canvas kept across scenes and drawn above
// every scene (high sort order) holding the banner strip along the bottom edge and one
// full-screen panel for interstitials and rewarded videos. Both show our own games: a picture,
// the game's title and a line about it, the words as labels in the player's language (set at
// each show, so a language chosen meanwhile applies). The banner lays out its picture, words
// and play mark by the strip's height; the full-screen panel stacks its two games on a screen
// taller than wide and sets them side by side otherwise. The full-screen panel swallows taps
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
  const rt::SceneObject* fullScreenObject() override;

  bool fullScreenVisible() const;

 private:
  // One game's words on the full-screen panel.
  struct GameBlock {
    rt::Handle<rt::SceneObject> object;
    rt::Handle<rt::TextLabel> title, line;
  };

  bool ensureCanvas();
  void close();
  void refreshCountdown();
  void showWords();
  // Places the banner's and the full-screen panel's parts for the canvas's size now.
  void layout();

  rt::Handle<rt::SceneObject> canvas_;
  rt::Handle<rt::SceneObject> banner_;
  rt::Handle<rt::SceneObject> fullScreen_;
  rt::Handle<rt::TextLabel> caption_;
  rt::Handle<rt::SceneObject> bannerPicture_, bannerPlay_, bannerWords_;
  rt::Handle<rt::TextLabel> bannerTitle_, bannerLine_;
  GameBlock games_[2];
  rt::Subscription closeClick_;
  std::function<void(ShowResult)> done_;
  AdKind kind_ = AdKind::Interstitial;
  float elapsed_ = 0;
  float length_ = 0;
};

}  // namespace ads
