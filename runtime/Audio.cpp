// Volumes: a voice plays at volume * listener volume (unless the source ignores the listener)
// * one-shot scale, or at 0 while muted. Mute never pauses or stops a voice: its position must
// survive the mute. One-shots are started as ordinary non-looping voices so that the source can
// silence and stop them; the list forgets voices that have ended and keeps at most
// kMaxOneShots (older ones are left to finish on their own).
#include "runtime/Audio.h"

#include <algorithm>

#include "runtime/Runtime.h"

namespace rt {
namespace {

constexpr std::size_t kMaxOneShots = 32;
float gListenerVolume = 1.0f;  // the runtime's one global audio volume

}  // namespace

AudioClip AudioClip::load(AudioBackend& backend, const std::string& resourcePath) {
  return AudioClip(backend.load(resourcePath));
}

std::string AudioClip::name() const {
  if (!data_) return {};
  auto slash = data_->path.find_last_of('/');
  return slash == std::string::npos ? data_->path : data_->path.substr(slash + 1);
}

const std::string& AudioClip::path() const {
  static const std::string kNone;
  return data_ ? data_->path : kNone;
}

AudioSource::~AudioSource() { stop(); }

float AudioSource::listenerVolume() { return gListenerVolume; }

void AudioSource::setListenerVolume(float volume) { gListenerVolume = std::clamp(volume, 0.0f, 1.0f); }

AudioBackend* AudioSource::backend() const {
  if (backend_) return backend_;
  // Resolved on every call: tests and the platform set-up may replace the runtime's backend.
  Runtime* rt = Runtime::currentOrNull();
  return rt && rt->hasAudio() ? &rt->audio() : nullptr;
}

void AudioSource::setBackend(AudioBackend* backend) {
  if (backend == backend_) return;
  stop();
  backend_ = backend;
}

float AudioSource::effectiveVolume(float scale) const {
  if (mute_) return 0.0f;
  return volume_ * scale * (ignoreListener_ ? 1.0f : gListenerVolume);
}

void AudioSource::applyVolume() {
  AudioBackend* b = backend();
  if (!b) return;
  if (voice_) b->setVolume(voice_, effectiveVolume());
  for (const auto& shot : oneShots_) b->setVolume(shot.voice, effectiveVolume(shot.scale));
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  applyVolume();
}

void AudioSource::setMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  applyVolume();
}

void AudioSource::setIgnoreListenerVolume(bool ignore) {
  if (ignore == ignoreListener_) return;
  ignoreListener_ = ignore;
  applyVolume();
}

void AudioSource::play() {
  AudioBackend* b = backend();
  if (!b) return;
  if (voice_) b->stop(voice_);
  voice_ = 0;
  paused_ = false;
  if (clip_.empty()) return;
  voice_ = b->play(clip_.data(), effectiveVolume(), loop_);
}

void AudioSource::pause() {
  AudioBackend* b = backend();
  if (!b || !voice_ || paused_) return;
  b->pause(voice_);
  paused_ = true;
}

void AudioSource::unPause() {
  AudioBackend* b = backend();
  if (!b || !voice_ || !paused_) return;
  b->resume(voice_);
  paused_ = false;
}

void AudioSource::stop() {
  if (AudioBackend* b = backend()) {
    if (voice_) b->stop(voice_);
    for (const auto& shot : oneShots_) b->stop(shot.voice);
  }
  voice_ = 0;
  paused_ = false;
  oneShots_.clear();
}

void AudioSource::playOneShot(const AudioClip& clip, float volumeScale) {
  AudioBackend* b = backend();
  if (!b || clip.empty()) return;
  volumeScale = std::max(0.0f, volumeScale);
  pruneOneShots(*b);
  VoiceId voice = b->play(clip.data(), effectiveVolume(volumeScale), false);
  if (!voice) return;
  if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
  oneShots_.push_back({voice, volumeScale});
}

void AudioSource::pruneOneShots(AudioBackend& b) {
  std::erase_if(oneShots_, [&b](const OneShot& s) { return !b.isPlaying(s.voice); });
}

bool AudioSource::isPlaying() const {
  AudioBackend* b = backend();
  return b && voice_ && !paused_ && b->isPlaying(voice_);
}

void AudioSource::onEnable() {
  if (playOnAwake_) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace rt
