// AdsManager: the long-lived ads controller on the house-ad network. The first one created
// becomes instance(), survives scene loads, starts the network and its banner task (the banner
// shows as soon as it has loaded) and polls rewarded-video readiness; a later one destroys its
// own object without touching the network. adsEnabled gates the show and hide operations
// only. Results of a rewarded video reach the stored callback 0.5 s after the network reports.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/StateRegistry.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "services/ads/HouseAdNetwork.h"

// STATE "ads": the banner, whether a full-screen ad covers the game, how many have shown.
struct AdsState {
  static constexpr const char* kName = "ads";
  bool banner = false, showing = false;
  int shown = 0;
};
void to_json(nlohmann::json& out, const AdsState& a);

class AdsManager : public rt::Component {
 public:
  using RewardAdLoaded = std::function<void(bool succes)>;
  using RewardAdCallback = std::function<void(bool completed, int amount)>;

  static AdsManager* instance() { return instance_.get(); }
  // Raised with the rewarded video's readiness (by the poll, and false when a request found
  // nothing ready).
  static inline rt::Event<AdsManager, bool> OnRewardAdLoadedEvent;
  // The one caller waiting for a rewarded video's outcome; a new request replaces it.
  static inline RewardAdCallback rewardAdCallback;

  AdsManager();
  ~AdsManager() override;

  // --- settings of the scene set-up ---
  bool adsEnabled() const { return adsEnabled_; }
  void adsEnabled(bool on) { adsEnabled_ = on; }
  const std::string& androidGameId() const { return androidGameId_; }
  void androidGameId(std::string id) { androidGameId_ = std::move(id); }
  const std::string& iosGameId() const { return iosGameId_; }
  void iosGameId(std::string id) { iosGameId_ = std::move(id); }
  int rewardAdCoins() const { return rewardAdCoins_; }
  void rewardAdCoins(int coins) { rewardAdCoins_ = coins; }
  // The STATE record the live instance provides "ads" to; none: nowhere.
  state::Registry* stateRegistry = nullptr;

  // --- operations ---
  // Shows an interstitial if one is ready; nothing is reported back.
  void ShowInterstitial();
  // Shows a rewarded video; `callback` gets (true, rewardAdCoins) for a finished one and
  // (false, 0) otherwise. Granting the coins is the caller's job.
  void ShowRewardVideo(RewardAdCallback callback);
  void ShowBanner();
  void HideBanner();
  bool rewardVideoReady() const;
  // An interstitial or a rewarded video is on the screen.
  bool showingFullScreenAd() const { return network_->isShowing(); }
  void CheckForRewardAd();
  void StartAdManager();
  void Init();

  // The network this manager drives (tests and the STATE dump read it).
  ads::HouseAdNetwork& network() { return *network_; }
  bool didInitializeAdsManager() const { return didInitializeAdsManager_; }

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void RequestBanner();
  // Shows the banner once it has loaded; logs otherwise.
  void showLoadedBanner();
  bool checkInterstitialReady() const;
  void deliverReward(bool completed, int amount);

  static inline rt::Handle<AdsManager> instance_;
  state::Registration stateSection_;

  std::unique_ptr<ads::HouseAdNetwork> network_;
  bool adsEnabled_ = true;
  std::string androidGameId_ = "house-android-5501";
  std::string iosGameId_ = "house-ios-5502";
  int rewardAdCoins_ = 50;
  bool didInitializeAdsManager_ = false;
};
