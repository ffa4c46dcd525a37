// The house-ad network: our own ads for our own games, offered through the operations the ads
// controller needs (readiness, placement content, show with a finish report, a banner).
//
// Placements: "banner", "video" (interstitial) and "rewardedVideo". After initialise() each
// full-screen placement becomes ready once its creative has loaded (contentLoadSeconds), and is
// loaded again after every show. The banner interface is ready bannerReadySeconds after its own
// initialise; a banner load takes bannerLoadSeconds. Time passes only through update(), which
// the owner calls once per frame; every callback runs from update() or from the presenter's
// close control, never inside the call that asked for it. Drawing is the presenter's job.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class SceneObject;
}

namespace ads {

inline constexpr const char* kBannerPlacement = "banner";
inline constexpr const char* kInterstitialPlacement = "video";
inline constexpr const char* kRewardedPlacement = "rewardedVideo";

// The banner strip covers the bottom of the screen, this fraction of its height, full width.
// Screens keep their controls above it by anchoring them at or above this fraction.
inline constexpr float kBannerHeightFraction = 0.09f;

enum class ShowResult { Failed, Skipped, Finished };
enum class AdKind { Interstitial, Rewarded };

struct Timings {
  float contentLoadSeconds = 1.5f;
  float bannerReadySeconds = 1.0f;
  float bannerLoadSeconds = 0.5f;
  float rewardedLengthSeconds = 5.0f;  // a rewarded video counts as watched after this
};

// What getPlacementContent hands out: showable content of one placement.
struct PlacementContent {
  std::string placementId;
  AdKind kind = AdKind::Interstitial;
};

using FinishCallback = std::function<void(ShowResult)>;

struct BannerLoadOptions {
  std::function<void()> loadCallback;
  std::function<void(const std::string& message)> errorCallback;
};

// Draws the ads. presentFullScreen answers false when it cannot draw now (nothing is shown);
// otherwise it calls `done` exactly once, when the player closes the ad.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual bool presentFullScreen(const PlacementContent& content, float rewardedLengthSeconds,
                                 std::function<void(ShowResult)> done) = 0;
  virtual bool presentBanner(const std::string& placementId) = 0;
  virtual void hideBanner() = 0;
  // Called by the network's update() with the frame time (countdowns).
  virtual void update(float /*dt*/) {}
  // The object a full-screen ad is drawn on (made ready on the first call), or null.
  virtual const rt::SceneObject* fullScreenObject() { return nullptr; }
};

class HouseAdNetwork {
 public:
  explicit HouseAdNetwork(Timings timings = {});
  ~HouseAdNetwork();
  HouseAdNetwork(const HouseAdNetwork&) = delete;
  HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

  void setPresenter(std::unique_ptr<AdPresenter> presenter);
  AdPresenter* presenter() const { return presenter_.get(); }
  const Timings& timings() const { return timings_; }

  // --- placement content ---
  // An empty game id is refused with an error line (the network stays uninitialised).
  void initialize(const std::string& gameId, bool testMode);
  bool isInitialized() const { return initialized_; }
  const std::string& gameId() const { return gameId_; }
  bool isReady(const std::string& placementId) const;
  // Showable content of a ready full-screen placement; none otherwise.
  std::optional<PlacementContent> getPlacementContent(const std::string& placementId) const;
  // Shows the content; `finish` (may be empty) gets the outcome. Content whose placement is not
  // ready, or that the presenter cannot draw, finishes as Failed on the next update().
  void show(const PlacementContent& content, FinishCallback finish = {});
  bool isShowing() const { return showing_; }
  // Told when a full-screen ad starts (true) and stops (false) showing, as isShowing() turns:
  // the interface puts it on its layer stack. Empty: no one is told.
  std::function<void(bool showing)> onShowingChanged;

  // --- banner ---
  void initializeBanner(const std::string& gameId, bool testMode);
  bool bannerIsInitialized() const { return bannerInitialized_; }
  bool bannerIsReady(const std::string& placementId) const;
  // Loads the banner; options' callbacks report the outcome from a later update().
  void loadBanner(const std::string& placementId, BannerLoadOptions options);
  bool bannerIsLoaded() const { return bannerLoaded_; }
  void showBanner(const std::string& placementId);
  void hideBanner();
  bool bannerShown() const { return bannerShown_; }

  // Advances load timers by dt seconds and runs the callbacks that fell due.
  void update(float dt);
  // Seconds until update() has work: 0 while a full-screen ad shows (its countdown moves),
  // else the next load timer; nullopt when nothing waits.
  std::optional<float> nextWork() const;

  // How many full-screen ads and banner shows the presenter was asked for (the STATE dump).
  int fullScreenShows() const { return fullScreenShows_; }

 private:
  struct Pending {
    float due;
    std::function<void()> fn;
  };
  void later(float delay, std::function<void()> fn);
  void setShowing(bool showing);
  void startLoading(const std::string& placementId);

  Timings timings_;
  std::unique_ptr<AdPresenter> presenter_;
  bool initialized_ = false;
  bool bannerInitialized_ = false;
  bool bannerLoaded_ = false;
  bool bannerLoading_ = false;
  bool bannerShown_ = false;
  bool showing_ = false;
  std::string gameId_;
  float now_ = 0;
  float bannerReadyAt_ = 0;
  std::map<std::string, float> readyAt_;  // full-screen placements: when their load completes
  std::vector<Pending> pending_;
  int fullScreenShows_ = 0;
};

}  // namespace ads
