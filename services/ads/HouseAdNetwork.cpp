// Loads are plain timers on the network's own clock (the sum of update() steps). Callbacks are
// queued and run from update(), so no caller is re-entered from the call it made.
#include "services/ads/HouseAdNetwork.h"

#include <algorithm>
#include <limits>

#include "runtime/Log.h"

namespace ads {
namespace {
// Keeps ad placements and a banner going against a clock that update() moves. Readiness compares
// that clock with a stored time, while delayed callbacks wait in a queue that update() drains. A
// full-screen show makes its placement unready, hands drawing to the presenter and starts the next
// load when the presenter reports back. The banner has its own flags and order: initializeBanner,
// loadBanner once ready, showBanner once loaded.
constexpr float kNever = std::numeric_limits<float>::infinity();

// The banner has no kind, so getPlacementContent gives nothing for it even when it is ready.
std::optional<AdKind> kindOf(const std::string& placementId) {
  if (placementId == kInterstitialPlacement) return AdKind::Interstitial;
  if (placementId == kRewardedPlacement) return AdKind::Rewarded;
  return std::nullopt;
}
}  // namespace

HouseAdNetwork::HouseAdNetwork(Timings timings) : timings_(timings) {}

HouseAdNetwork::~HouseAdNetwork() {
  // The presenter's overlays refer back to this network: let them go first.
  presenter_.reset();
}

// A banner already marked as shown is drawn at once by a presenter that arrives later.
void HouseAdNetwork::setPresenter(std::unique_ptr<AdPresenter> presenter) {
  presenter_ = std::move(presenter);
  if (presenter_ && bannerShown_) presenter_->presentBanner(kBannerPlacement);
}

// A delay of 0 is due at the current time, so it runs on the next update() even if the clock does
// not move.
void HouseAdNetwork::later(float delay, std::function<void()> fn) {
  pending_.push_back({now_ + delay, std::move(fn)});
}

void HouseAdNetwork::startLoading(const std::string& placementId) {
  readyAt_[placementId] = now_ + timings_.contentLoadSeconds;
}

void HouseAdNetwork::initialize(const std::string& gameId, bool testMode) {
  if (gameId.empty()) {
    rt::Log::error("Ads: initialise refused, no game id");
    return;
  }
  // A repeated call keeps the first game id and does not restart loads under way.
  if (initialized_) return;
  initialized_ = true;
  gameId_ = gameId;
  rt::Log::info("Ads: initialised " + gameId + (testMode ? " (test mode)" : ""));
  startLoading(kInterstitialPlacement);
  startLoading(kRewardedPlacement);
}

// A placement with no entry is not ready, and one set to kNever stays unready until startLoading
// overwrites it. With a load started at 10 and taking 1.5, it turns true at exactly 11.5.
bool HouseAdNetwork::isReady(const std::string& placementId) const {
  if (placementId == kBannerPlacement) return bannerIsReady(placementId);
  if (!initialized_) return false;
  auto it = readyAt_.find(placementId);
  return it != readyAt_.end() && now_ >= it->second;
}

std::optional<PlacementContent> HouseAdNetwork::getPlacementContent(const std::string& placementId) const {
  auto kind = kindOf(placementId);
  if (!kind || !isReady(placementId)) return std::nullopt;
  return PlacementContent{placementId, *kind};
}

// The early return means the listener hears real changes only.
void HouseAdNetwork::setShowing(bool showing) {
  if (showing_ == showing) return;
  showing_ = showing;
  if (onShowingChanged) onShowingChanged(showing);
}

void HouseAdNetwork::show(const PlacementContent& content, FinishCallback finish) {
  auto fail = [this, finish] {
    if (finish) later(0, [finish] { finish(ShowResult::Failed); });
  };
  // One full-screen ad shows at a time, so a loaded placement is still refused while another is on
  // screen.
  if (!isReady(content.placementId) || showing_) {
    rt::Log::error("Ads: " + content.placementId + " is not ready to show");
    fail();
    return;
  }
  // The creative is used up by this show; the next one loads once it closes.
  readyAt_[content.placementId] = kNever;
  setShowing(true);
  auto placement = content.placementId;
  // The placement name is copied because this callback outlives the content reference. Showing is
  // cleared before finish runs, so finish may show the other placement straight away.
  auto done = [this, placement, finish](ShowResult result) {
    setShowing(false);
    startLoading(placement);
    if (finish) finish(result);
  };
  if (!presenter_ || !presenter_->presentFullScreen(content, timings_.rewardedLengthSeconds, done)) {
    setShowing(false);
    startLoading(placement);
    rt::Log::error("Ads: " + placement + " could not be drawn");
    fail();
    return;
  }
  ++fullScreenShows_;
}

void HouseAdNetwork::initializeBanner(const std::string& gameId, bool testMode) {
  if (gameId.empty()) {
    rt::Log::error("Ads: banner initialise refused, no game id");
    return;
  }
  if (bannerInitialized_) return;
  bannerInitialized_ = true;
  bannerReadyAt_ = now_ + timings_.bannerReadySeconds;
  (void)testMode;
}

bool HouseAdNetwork::bannerIsReady(const std::string& placementId) const {
  return bannerInitialized_ && placementId == kBannerPlacement && now_ >= bannerReadyAt_;
}

void HouseAdNetwork::loadBanner(const std::string& placementId, BannerLoadOptions options) {
  if (!bannerIsReady(placementId)) {
    auto error = options.errorCallback;
    if (error) later(0, [error, placementId] { error("banner interface not ready for " + placementId); });
    return;
  }
  if (bannerLoading_) return;
  bannerLoading_ = true;
  // Both flags change before the callback runs, so loadCallback can call showBanner directly.
  later(timings_.bannerLoadSeconds, [this, options = std::move(options)] {
    bannerLoading_ = false;
    bannerLoaded_ = true;
    if (options.loadCallback) options.loadCallback();
  });
}

void HouseAdNetwork::showBanner(const std::string& placementId) {
  if (!bannerLoaded_ || placementId != kBannerPlacement) return;
  bannerShown_ = true;
  if (presenter_) presenter_->presentBanner(placementId);
}

void HouseAdNetwork::hideBanner() {
  bannerShown_ = false;
  if (presenter_) presenter_->hideBanner();
}

void HouseAdNetwork::update(float dt) {
  if (dt > 0) now_ += dt;
  if (presenter_) presenter_->update(dt);
  if (pending_.empty()) return;
  // Callbacks may queue more work; that waits for its own due time on a later pass.
  std::vector<Pending> due, waiting;
  // The queue is replaced before any callback runs, so a callback that adds work cannot disturb
  // this loop. At time 2, entries due at 1.5 and 2 run in queued order and one due at 2.5 waits.
  for (auto& p : pending_) (p.due > now_ ? waiting : due).push_back(std::move(p));
  pending_ = std::move(waiting);
  for (auto& p : due) p.fn();
}

std::optional<float> HouseAdNetwork::nextWork() const {
  if (showing_) return 0.0f;
  std::optional<float> next;
  // Takes the nearest due time, with overdue entries counting as 0. At time 3, entries due at 3.5
  // and 3.25 give 0.25.
  for (const auto& p : pending_)
    if (!next || p.due - now_ < *next) next = std::max(0.0f, p.due - now_);
  return next;
}

}  // namespace ads
