// RecordingAudioBackend: an AudioBackend without a sound device, for tests and headless runs.
//
// It records its calls in order, keeping only the most recent ones (a window of callLogLimit,
// so a headless run of any length keeps flat memory), and keeps the state of each voice (volume, loop, paused,
// position). Time only moves through advance(): a voice that is not paused moves on, and a
// non-looping voice of known length ends when it reaches its end. load() finds real files
// through Resources (a missing file gives null) and reads their length from WAV and Ogg Vorbis
// headers (0 when it cannot tell: such a voice plays until stopped). Main thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/AudioBackend.h"
#include "runtime/Resources.h"

namespace rt {

struct AudioCall {
  enum class Kind { Load, Play, Stop, Pause, Resume, SetVolume, PlayOneShot };
  Kind kind;
  std::string path;  // resource path of the clip (Load, Play, PlayOneShot)
  VoiceId voice = 0;
  float volume = 0;
  bool loop = false;
  bool found = false;  // Load: a clip came back
};

class RecordingAudioBackend : public AudioBackend {
 public:
  static constexpr std::size_t kDefaultCallLogLimit = 1024;
  // REQUIRES: callLogLimit >= 1.
  explicit RecordingAudioBackend(Resources resources = Resources(),
                                 std::size_t callLogLimit = kDefaultCallLogLimit);

  struct Voice {
    std::shared_ptr<AudioClipData> clip;
    float volume = 0;
    bool loop = false;
    bool paused = false;
    float position = 0;  // seconds played
  };

  // A clip that exists only in memory (tests that need no files).
  static std::shared_ptr<AudioClipData> makeClip(std::string path, float lengthSeconds = 0);
  // Length of a WAV or Ogg Vorbis file in seconds; 0 when unknown.
  static float fileLength(const std::string& file);

  std::shared_ptr<AudioClipData> load(const std::string& resourcePath) override;
  VoiceId play(const std::shared_ptr<AudioClipData>& clip, float volume, bool loop) override;
  void stop(VoiceId voice) override;
  void pause(VoiceId voice) override;
  void resume(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  bool isPlaying(VoiceId voice) const override;
  void playOneShot(const std::shared_ptr<AudioClipData>& clip, float volume) override;

  // Moves every unpaused voice on by dt seconds; ends finished non-looping voices.
  void advance(float dt);

  // The most recent calls, oldest first.
  const std::deque<AudioCall>& calls() const { return calls_; }
  // Calls of that kind within the kept window.
  int count(AudioCall::Kind kind) const;
  void clearCalls() { calls_.clear(); }
  // The state of a voice that has not ended, or nullopt.
  std::optional<Voice> voice(VoiceId id) const;
  std::size_t voiceCount() const { return voices_.size(); }
  const Resources& resources() const { return resources_; }

 private:
  void record(AudioCall call);

  Resources resources_;
  std::size_t callLogLimit_;
  std::deque<AudioCall> calls_;
  std::map<VoiceId, Voice> voices_;
  VoiceId nextVoice_ = 1;
};

}  // namespace rt
