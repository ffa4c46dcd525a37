/*
 * Stands between the game and an inner audio backend, and hands out placeholder clips for files
 * that have not come yet. load() creates a placeholder and asks for its file, play() on it records
 * a waiting voice, and arrived() loads the real clip and starts those voices on the inner backend.
 * Callers keep the voice id they were given, so the other voice calls translate it through the
 * waiting table, which also remembers volume and pause until the clip comes.
 */
#include "platform/DeferredAudioBackend.h"

#include <iterator>

namespace platform {

struct DeferredAudioBackend::StandIn : rt::AudioClipData {
  std::shared_ptr<rt::AudioClipData> real;  // once the file has come
};

DeferredAudioBackend::DeferredAudioBackend(std::unique_ptr<rt::AudioBackend> inner, std::vector<std::string> deferred,
                                           Fetch fetch)
    : inner_(std::move(inner)), deferred_(std::move(deferred)), fetch_(std::move(fetch)) {}

bool DeferredAudioBackend::isDeferred(const std::string& resourcePath) const {
  // The prefix is compared as plain text: "Music/" matches "Music/BGMusic" by its first six
  // characters.
  for (const auto& prefix : deferred_)
    if (resourcePath.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

std::shared_ptr<rt::AudioClipData> DeferredAudioBackend::load(const std::string& resourcePath) {
  if (!isDeferred(resourcePath) || arrived_.count(resourcePath)) return inner_->load(resourcePath);
  if (auto known = standIns_[resourcePath].lock()) return known;
  auto standIn = std::make_shared<StandIn>();
  standIn->path = resourcePath;
  standIns_[resourcePath] = standIn;
  if (asked_.insert(resourcePath).second && fetch_) fetch_(resourcePath);
  return standIn;
}

void DeferredAudioBackend::arrived(const std::string& resourcePath) {
  auto it = standIns_.find(resourcePath);
  auto standIn = it == standIns_.end() ? nullptr : it->second.lock();
  if (standIn) {
    standIn->real = inner_->load(resourcePath);
    if (!standIn->real) return;  // not readable after all (the inner backend says why): still waiting
  }
  arrived_.insert(resourcePath);  // from now on it loads as any other clip
  if (it != standIns_.end()) standIns_.erase(it);
  if (!standIn) return;
  standIn->lengthSeconds = standIn->real->lengthSeconds;
  for (auto& [id, w] : waiting_) {
    if (w.clip != standIn || w.inner) continue;
    w.inner = inner_->play(standIn->real, w.volume, w.loop);
    // play() takes no paused flag, so a voice paused while waiting is started first and then
    // paused at once.
    if (w.inner && w.paused) inner_->pause(w.inner);
  }
}

std::shared_ptr<rt::AudioClipData> DeferredAudioBackend::real(const std::shared_ptr<rt::AudioClipData>& clip) const {
  if (auto* standIn = dynamic_cast<StandIn*>(clip.get())) return standIn->real;
  return clip;
}

rt::VoiceId DeferredAudioBackend::innerVoice(rt::VoiceId voice) const {
  // Ids below 2^62 came from the inner backend and pass unchanged.
  if (voice < kWaitingBase) return voice;
  auto it = waiting_.find(voice);
  return it == waiting_.end() ? 0 : it->second.inner;
}

rt::VoiceId DeferredAudioBackend::play(const std::shared_ptr<rt::AudioClipData>& clip, float volume, bool loop) {
  if (!clip) return 0;
  if (auto r = real(clip)) return inner_->play(r, volume, loop);
  // Voices of stand-ins that have ended since are let go.
  for (auto it = waiting_.begin(); it != waiting_.end();)
    it = it->second.inner && !it->second.paused && !inner_->isPlaying(it->second.inner) ? waiting_.erase(it)
                                                                                         : std::next(it);
  const rt::VoiceId id = nextWaiting_++;
  waiting_[id] = Waiting{std::static_pointer_cast<StandIn>(clip), volume, loop, false, 0};
  return id;
}

void DeferredAudioBackend::stop(rt::VoiceId voice) {
  if (const rt::VoiceId v = innerVoice(voice)) inner_->stop(v);
  // Erasing the entry also cancels a voice that has not started, so arrived() will not start it
  // later.
  waiting_.erase(voice);
}

void DeferredAudioBackend::pause(rt::VoiceId voice) {
  // The flag is kept up to date after the voice has started as well, because the sweep in play()
  // must not drop a paused voice as ended.
  if (auto it = waiting_.find(voice); it != waiting_.end()) it->second.paused = true;
  if (const rt::VoiceId v = innerVoice(voice)) inner_->pause(v);
}

void DeferredAudioBackend::resume(rt::VoiceId voice) {
  if (auto it = waiting_.find(voice); it != waiting_.end()) it->second.paused = false;
  if (const rt::VoiceId v = innerVoice(voice)) inner_->resume(v);
}

void DeferredAudioBackend::setVolume(rt::VoiceId voice, float volume) {
  if (auto it = waiting_.find(voice); it != waiting_.end()) it->second.volume = volume;
  if (const rt::VoiceId v = innerVoice(voice)) inner_->setVolume(v, volume);
}

bool DeferredAudioBackend::isPlaying(rt::VoiceId voice) const {
  if (const rt::VoiceId v = innerVoice(voice)) return inner_->isPlaying(v);
  auto it = waiting_.find(voice);
  return it != waiting_.end() && !it->second.paused;  // as it will once its clip has come
}

void DeferredAudioBackend::playOneShot(const std::shared_ptr<rt::AudioClipData>& clip, float volume) {
  if (auto r = real(clip)) inner_->playOneShot(r, volume);
}

}  // namespace platform
