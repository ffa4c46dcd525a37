// The network is owned here and advanced from this component's frame update, so its loads and
// callbacks follow the game clock. The overlay presenter is made on Init when none was set.
#include "services/AdsManager.h"

#include "core/ExtensionUtils.h"
#include "runtime/Clock.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "services/ads/OverlayPresenter.h"

using ads::kBannerPlacement;
using ads::kInterstitialPlacement;
using ads::kRewardedPlacement;
using ads::ShowResult;

// Drives the house-ad network for the game: awake claims the single instance and starts the
// network, update feeds it frame time, and the banner, interstitial and rewarded calls pass their
// requests on to it. Start-up runs Init before the banner task, since that task waits for the
// network to become ready. A rewarded request is parked in the static callback slot, and the
// result reported by the network comes back through a delayed deliverReward, which empties the
// slot. Readiness is also polled and raised as an event.
AdsManager::AdsManager() : network_(std::make_unique<ads::HouseAdNetwork>()) {}

AdsManager::~AdsManager() = default;

void AdsManager::awake() {
  // A duplicate leaves before it provides state or starts the network, so only the instance holder
  // does either.
  if (instance_ && instance_.get() != this) {
    sceneObject().destroy();
    return;
  }
  instance_ = this;
  sceneObject().keepAcrossScenes();
  if (stateRegistry)
    stateSection_ = stateRegistry->provide([this] {
      // The cast gives null for a presenter of another type; the network's own showing flag is
      // used then.
      auto* overlay = dynamic_cast<ads::OverlayPresenter*>(network_->presenter());
      return AdsState{network_->bannerShown(), overlay ? overlay->fullScreenVisible() : network_->isShowing(),
                      network_->fullScreenShows()};
    });
  StartAdManager();
}

void AdsManager::StartAdManager() {
  // The flag is set before Init, so a repeated call cannot add a second readiness poll or banner
  // task.
  if (didInitializeAdsManager_) return;
  didInitializeAdsManager_ = true;
  Init();
  RequestBanner();
}

void AdsManager::Init() {
  // Without a device, or on any platform but the iPhone, the Android id is used.
  bool ios = runtime().hasDevice() && runtime().device().platform() == rt::RuntimePlatform::IPhonePlayer;
  const std::string& gameId = ios ? iosGameId_ : androidGameId_;
  if (!network_->presenter()) network_->setPresenter(std::make_unique<ads::OverlayPresenter>());
  network_->initialize(gameId, false);
  network_->initializeBanner(gameId, false);
  invokeRepeating("CheckForRewardAd", 5.0f, 10.0f, [this] { CheckForRewardAd(); });
}

void AdsManager::update() {
  // Advance first, so the wait asked for below reflects this frame's work. That wait is relative:
  // at clock time 12.0 a wait of 0.5 requests a frame at 12.5, and an empty one requests nothing.
  network_->update(runtime().clock().deltaTime());
  // The network's timers run on frame times, which a window idle between events would not give.
  if (auto wait = network_->nextWork()) runtime().frames().wakeAt(runtime().clock().time() + *wait);
}

void to_json(nlohmann::json& out, const AdsState& a) {
  out = {{"banner", a.banner},
         {"showing", a.showing},
         {"shown", a.shown},
         {"bannerHeightFraction", ads::kBannerHeightFraction}};
}

void AdsManager::onDestroy() {
  stateSection_.reset();
  // Only the holder clears the handle; a duplicate being destroyed must leave the live manager
  // registered.
  if (instance_.get() == this) instance_.reset();
}

void AdsManager::RequestBanner() {
  // A returned number is the pause before the next try, so readiness is tested every half second;
  // nullopt ends the task. It ends once the load is requested, and the callbacks carry on from
  // there.
  startTask("RequestBanner", 0.0f, [this]() -> std::optional<float> {
    if (!network_->bannerIsReady(kBannerPlacement)) return 0.5f;
    rt::Log::info("Banner initialized " + rt::str(network_->bannerIsInitialized()));
    ads::BannerLoadOptions options;
    options.errorCallback = [](const std::string& message) { rt::Log::info("Banner failed to load: " + message); };
    options.loadCallback = [this] {
      rt::Log::info("Banner loaded");
      // Shown whatever adsEnabled says: the switch gates the public show and hide only.
      showLoadedBanner();
    };
    network_->loadBanner(kBannerPlacement, std::move(options));
    return std::nullopt;
  });
}

bool AdsManager::checkInterstitialReady() const {
  rt::Log::info("Ads initialized " + rt::str(network_->isInitialized()));
  bool ready = network_->isReady(kInterstitialPlacement);
  rt::Log::info("Interstitial ready " + rt::str(ready));
  return ready;
}

void AdsManager::ShowInterstitial() {
  if (!adsEnabled_) return;
  checkInterstitialReady();
  if (!checkInterstitialReady()) return;
  auto content = network_->getPlacementContent(kInterstitialPlacement);
  // Readiness does not stand in for this check, because the content is dereferenced below.
  if (!content) {
    rt::Log::info("Interstitial content missing");
    return;
  }
  rt::Log::info("Showing interstitial");
  network_->show(*content);
}

void AdsManager::ShowRewardVideo(RewardAdCallback callback) {
  if (!adsEnabled_) return;
  // Stored before the readiness test, because the not-ready path answers through the same slot.
  rewardAdCallback = std::move(callback);
  bool ready = network_->isReady(kRewardedPlacement);
  rt::Log::info("Rewarded video ready " + rt::str(ready));
  if (!ready) {
    // Listeners hear that no video is available before the requester gets its (false, 0). This
    // answer comes at once, without the half-second delay.
    OnRewardAdLoadedEvent.raise(false);
    deliverReward(false, 0);
    return;
  }
  auto content = network_->getPlacementContent(kRewardedPlacement);
  if (!content) {
    rt::Log::info("Rewarded video content missing");
    return;
  }
  rt::Log::info("Showing rewarded video");
  network_->show(*content, [this](ShowResult result) {
    switch (result) {
      case ShowResult::Failed:
        rt::Log::error("The ad failed to be shown.");
        ExtensionUtils::InvokeDelayed(this, [this] { deliverReward(false, 0); }, 0.5f);
        break;
      case ShowResult::Skipped:
        rt::Log::info("The ad was skipped before reaching the end.");
        ExtensionUtils::InvokeDelayed(this, [this] { deliverReward(false, 0); }, 0.5f);
        break;
      case ShowResult::Finished:
        rt::Log::info("The ad was successfully shown.");
        // The amount is read when the delayed call runs, so a change to rewardAdCoins_ during that
        // half second counts.
        ExtensionUtils::InvokeDelayed(this, [this] { deliverReward(true, rewardAdCoins_); }, 0.5f);
        break;
    }
  });
}

// Answers a request at most once: a second call finds the slot empty and does nothing.
void AdsManager::deliverReward(bool completed, int amount) {
  // Take the callback out first: it may ask for the next video, which stores a new one.
  auto callback = std::move(rewardAdCallback);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  rewardAdCallback = nullptr;
  if (callback) callback(completed, amount);
}

// Shared by the load callback and ShowBanner; the adsEnabled test stays in ShowBanner so that the
// first banner is not gated.
void AdsManager::showLoadedBanner() {
  if (network_->bannerIsLoaded()) network_->showBanner(kBannerPlacement);
  else rt::Log::info("Banner failed to load");
}

void AdsManager::ShowBanner() {
  if (adsEnabled_) showLoadedBanner();
}

void AdsManager::HideBanner() {
  if (adsEnabled_) network_->hideBanner();
}

bool AdsManager::rewardVideoReady() const { return network_->isReady(kRewardedPlacement); }

// Raised on each poll even when readiness has not changed, so listeners must accept repeats.
void AdsManager::CheckForRewardAd() { OnRewardAdLoadedEvent.raise(rewardVideoReady()); }
