// SoundManager: the one long-lived sound player. Plays the background music on one source and
// short effects on another, and keeps the music and effects switches, which are the stored
// preferences themselves (isMusicEnabled / isSFXEnabled), so they survive restarts.
//
// Effects are loaded on first use from "FX/" + the AudioClips member name and cached for the
// component's life, a missing one as empty (looked up once, then skipped silently). The first
// instance survives scene loads; a later duplicate destroys its own object. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "core/SingletonTemplate.h"
#include "core/StateRegistry.h"
#include "runtime/Audio.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"

// STATE "audio": what the sound player does ("playing", "muted", "stopped") and the effects
// that sounded last, oldest first.
struct AudioState {
  static constexpr const char* kName = "audio";
  std::string music = "stopped";
  std::vector<std::string> effects;
};
void to_json(nlohmann::json& out, const AudioState& a);

class SoundManager : public SingletonTemplate<SoundManager> {
 public:
  // (muted): true when the channel was just muted, false when unmuted.
  static inline rt::Event<SoundManager, bool> onMusicToggleEvent;
  static inline rt::Event<SoundManager, bool> onFXToggleEvent;

  // --- set-up values ---
  rt::AudioClip bgMusicClip;
  rt::Handle<rt::AudioSource> musicSource;
  rt::Handle<rt::AudioSource> sfxSource;
  float musicVolume = 1.0f;
  float sfxVolume = 1.0f;
  // The STATE record the live instance provides "audio" to; none: nowhere.
  state::Registry* stateRegistry = nullptr;

  // Loads (or takes from the cache) and plays as an overlapping one-shot.
  void PlayOneShot(AudioClips clipName, float volume);
  // Nothing without an effects source, without a clip or with effects switched off.
  void PlayOneShot(const rt::AudioClip& clip, float volume);
  // Same checks; plays as the effects source's own clip, cutting off its previous one.
  void PlaySound(AudioClips clipName, float volume);
  void PlaySound(const rt::AudioClip& clip, float volume);
  // The cached clip, else loads "FX/<name>" and caches the result, empty or not.
  rt::AudioClip LoadAudioClipWithName(AudioClips clipName);

  void ToggleMusic();
  void ToggleFX();
  // Muting keeps the music running silently; unmuting continues it, or starts it from the
  // beginning when it was not playing.
  void MuteMusic();
  void UnMuteMusic();
  void MuteSFX();
  void UnMuteSFX();
  void PlayBGMusic();
  void PauseBGMusic();
  void ResumeBGMusic();
  void StopAllSFX();

  // How many effect names recentEffects() keeps.
  static constexpr std::size_t RECENT_EFFECTS = 8;
  // The names of the last effects that actually sounded ("ButtonTap"), oldest first.
  const std::deque<std::string>& recentEffects() const { return recentEffects_; }
  // "muted" while the music switch is off, else "playing" while the music sounds, else "stopped".
  std::string musicState() const;

  // Entries of the effect cache (tests, diagnostics).
  const std::map<AudioClips, rt::AudioClip>& audioClipsMap() const { return audioClipsMap_; }

  void awake() override;
  void start() override;

 private:
  // The effects source set to `volume`, or null when `clip` cannot be played (see PlayOneShot).
  rt::AudioSource* sfxSourceFor(const rt::AudioClip& clip, float volume);

  void recordEffect(const rt::AudioClip& clip);

  std::map<AudioClips, rt::AudioClip> audioClipsMap_;
  std::deque<std::string> recentEffects_;
  bool duplicate_ = false;
  state::Registration stateSection_;
};
