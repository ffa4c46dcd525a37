// Sound player: effect cache, the two switches and the music source.
#include "services/SoundManager.h"

#include "player/PlayerPreference.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

// Plays music on one source and effects on another, with the stored preferences as the switches.
// An effect goes from its name to a cached clip, through the shared checks in sfxSourceFor, to the
// source, and then into the short list of recent names that the audio state reports. Muting and
// unmuting change the preference and the source's mute flag together, then raise an event. Set-up
// in awake has to come before start, which relies on its duplicate check.
void to_json(nlohmann::json& out, const AudioState& a) { out = {{"music", a.music}, {"effects", a.effects}}; }

void SoundManager::awake() {
  // Remembered for start, so that a duplicate does not begin the music a second time.
  duplicate_ = !claimInstance();
  if (!duplicate_ && stateRegistry)
    stateSection_ = stateRegistry->provide([this] {
      return AudioState{musicState(), {recentEffects_.begin(), recentEffects_.end()}};
    });
  if (auto* music = musicSource.get()) {
    music->setVolume(musicVolume);
    music->setIgnoreListenerVolume(true);
  }
  if (auto* sfx = sfxSource.get()) sfx->setVolume(sfxVolume);
}

void SoundManager::start() {
  if (duplicate_) return;
  if (PlayerPreference::isMusicEnabled()) {
    PlayBGMusic();
    rt::Log::info("Playing Music " + rt::str(musicVolume));
  }
}

rt::AudioClip SoundManager::LoadAudioClipWithName(AudioClips clipName) {
  if (auto it = audioClipsMap_.find(clipName); it != audioClipsMap_.end()) return it->second;
  rt::AudioClip clip;
  auto& runner = runtime();
  // Without audio the clip stays empty and is cached that way, so the name is not looked up again.
  if (runner.hasAudio()) clip = rt::AudioClip::load(runner.audio(), "FX/" + toString(clipName));
  audioClipsMap_.emplace(clipName, clip);
  return clip;
}

void SoundManager::PlayOneShot(AudioClips clipName, float volume) {
  PlayOneShot(LoadAudioClipWithName(clipName), volume);
}

rt::AudioSource* SoundManager::sfxSourceFor(const rt::AudioClip& clip, float volume) {
  auto* sfx = sfxSource.get();
  if (!sfx || clip.empty() || !PlayerPreference::isSFXEnabled()) return nullptr;
  // The volume is set on the shared source, so it replaces the sfxVolume given in awake and stays
  // until the next effect changes it.
  sfx->setVolume(volume);
  sfx->setIgnoreListenerVolume(true);
  return sfx;
}

void SoundManager::PlayOneShot(const rt::AudioClip& clip, float volume) {
  if (auto* sfx = sfxSourceFor(clip, volume)) {
    sfx->playOneShot(clip);
    // Recorded only past the checks, so an effect that was switched off or missing does not appear
    // in the list.
    recordEffect(clip);
  }
}

void SoundManager::recordEffect(const rt::AudioClip& clip) {
  // Dropping the oldest before adding keeps the list at eight: the ninth effect pushes out the
  // first.
  if (recentEffects_.size() == RECENT_EFFECTS) recentEffects_.pop_front();
  recentEffects_.push_back(clip.name());
}

std::string SoundManager::musicState() const {
  // The switch is tested first because muted music keeps running, and the source could still
  // report that it is playing.
  if (!PlayerPreference::isMusicEnabled()) return "muted";
  const auto* music = musicSource.get();
  return music && music->isPlaying() ? "playing" : "stopped";
}

void SoundManager::PlaySound(AudioClips clipName, float volume) {
  PlaySound(LoadAudioClipWithName(clipName), volume);
}

void SoundManager::PlaySound(const rt::AudioClip& clip, float volume) {
  if (auto* sfx = sfxSourceFor(clip, volume)) {
    sfx->setClip(clip);
    sfx->play();
    recordEffect(clip);
  }
}

void SoundManager::ToggleMusic() {
  if (PlayerPreference::isMusicEnabled())
    MuteMusic();
  else
    UnMuteMusic();
}

void SoundManager::ToggleFX() {
  if (PlayerPreference::isSFXEnabled())
    MuteSFX();
  else
    UnMuteSFX();
}

void SoundManager::MuteMusic() {
  // Stored before the event is raised, so a listener that reads the preference sees the new value.
  PlayerPreference::isMusicEnabled(false);
  if (auto* music = musicSource.get()) music->setMute(true);
  onMusicToggleEvent.raise(true);
}

void SoundManager::UnMuteMusic() {
  // Must come before PlayBGMusic below, which starts nothing while the preference is off.
  PlayerPreference::isMusicEnabled(true);
  if (auto* music = musicSource.get()) {
    music->setMute(false);
    if (!music->isPlaying()) PlayBGMusic();
  }
  onMusicToggleEvent.raise(false);
}

void SoundManager::MuteSFX() {
  if (auto* sfx = sfxSource.get()) sfx->setMute(true);
  PlayerPreference::isSFXEnabled(false);
  onFXToggleEvent.raise(true);
}

void SoundManager::UnMuteSFX() {
  if (auto* sfx = sfxSource.get()) sfx->setMute(false);
  PlayerPreference::isSFXEnabled(true);
  onFXToggleEvent.raise(false);
}

void SoundManager::PlayBGMusic() {
  auto* music = musicSource.get();
  if (!music) return;
  // The clip is assigned even with music switched off; only starting it depends on the switch.
  music->setClip(bgMusicClip);
  if (PlayerPreference::isMusicEnabled()) music->play();
}

void SoundManager::PauseBGMusic() {
  if (auto* music = musicSource.get()) music->pause();
}

void SoundManager::ResumeBGMusic() {
  auto* music = musicSource.get();
  // Music paused earlier stays paused if the player has switched music off since.
  if (music && PlayerPreference::isMusicEnabled()) music->unPause();
}

void SoundManager::StopAllSFX() {
  if (auto* sfx = sfxSource.get()) sfx->stop();
}
