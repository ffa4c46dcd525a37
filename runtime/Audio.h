// The audio model: clips (loaded sounds) and the AudioSource component that plays them.
//
// An AudioSource plays one clip of its own (play/pause/unPause/stop) plus any number of
// overlapping one-shots, all on an AudioBackend. Muting keeps every voice running at volume 0,
// so unmuting continues from the same place. A source without a backend or without a clip
// plays nothing and never fails. Disabling the component stops its voices.
// The listener volume is the one global volume of the runtime's audio; a source with
// ignoreListenerVolume is not scaled by it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/AudioBackend.h"
#include "runtime/Component.h"

namespace rt {

// Shared handle on a loaded sound; empty = no clip.
class AudioClip {
 public:
  AudioClip() = default;
  explicit AudioClip(std::shared_ptr<AudioClipData> data) : data_(std::move(data)) {}

  // Loads `resourcePath` ("FX/ButtonTap"); an empty clip when it is missing.
  static AudioClip load(AudioBackend& backend, const std::string& resourcePath);

  bool empty() const { return data_ == nullptr; }
  explicit operator bool() const { return !empty(); }
  // Last part of the resource path ("ButtonTap"); empty for no clip.
  std::string name() const;
  const std::string& path() const;
  float length() const { return data_ ? data_->lengthSeconds : 0.0f; }
  const std::shared_ptr<AudioClipData>& data() const { return data_; }
  bool operator==(const AudioClip& other) const { return data_ == other.data_; }

 private:
  std::shared_ptr<AudioClipData> data_;
};

class AudioSource : public Component {
 public:
  // `backend` must outlive the source. Null: the current runtime's backend, when it has one.
  explicit AudioSource(AudioBackend* backend = nullptr) : backend_(backend) {}
  ~AudioSource() override;

  void setBackend(AudioBackend* backend);
  AudioBackend* backend() const;  // the one in use now, or null

  const AudioClip& clip() const { return clip_; }
  // A new clip takes effect at the next play(); the playing one keeps sounding.
  void setClip(AudioClip clip) { clip_ = std::move(clip); }
  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to [0,1]; applies to the voices at once
  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool play) { playOnAwake_ = play; }
  bool ignoreListenerVolume() const { return ignoreListener_; }
  void setIgnoreListenerVolume(bool ignore);

  // Starts the source's clip from the beginning (cutting off its previous play).
  void play();
  void pause();
  void unPause();
  // Stops the clip and every one-shot of this source.
  void stop();
  // Plays `clip` once at volume() * volumeScale, overlapping whatever is sounding.
  void playOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  // The source's own clip is sounding (muted counts as sounding, paused does not).
  bool isPlaying() const;

  static float listenerVolume();
  static void setListenerVolume(float volume);  // clamped to [0,1]; used from the next change

  void onEnable() override;
  void onDisable() override;

 private:
  float effectiveVolume(float scale = 1.0f) const;
  void applyVolume();
  void pruneOneShots(AudioBackend& backend);

  AudioBackend* backend_;  // not owned
  AudioClip clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool loop_ = false;
  bool playOnAwake_ = false;
  bool ignoreListener_ = false;
  VoiceId voice_ = 0;
  bool paused_ = false;
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  std::vector<OneShot> oneShots_;  // still possibly sounding; pruned as they end
};

}  // namespace rt
