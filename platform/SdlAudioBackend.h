// rt::AudioBackend on SDL2_mixer: every clip is a decoded chunk played on a mixer channel, music
// included, so a looping music voice muted to volume 0 keeps running and keeps its place.
//
// Clips load from "<assetRoot>/<path>.{ogg,wav}"; a missing or unreadable clip is a null result.
// A voice id names one start of a clip on one channel; once the channel is reused the old id
// reads as stopped and calls on it do nothing. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/AudioBackend.h"

namespace platform {

class SdlAudioBackend : public rt::AudioBackend {
 public:
  // REQUIRES: the mixer is open (SdlSystem::audioOpen()).
  explicit SdlAudioBackend(std::string assetRoot, int channels = 32);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  std::shared_ptr<rt::AudioClipData> load(const std::string& resourcePath) override;
  rt::VoiceId play(const std::shared_ptr<rt::AudioClipData>& clip, float volume, bool loop) override;
  void stop(rt::VoiceId voice) override;
  void pause(rt::VoiceId voice) override;
  void resume(rt::VoiceId voice) override;
  void setVolume(rt::VoiceId voice, float volume) override;
  bool isPlaying(rt::VoiceId voice) const override;
  void playOneShot(const std::shared_ptr<rt::AudioClipData>& clip, float volume) override;

  // Whole-app pause while the window is in the background; resumeAll() leaves voices the game
  // paused itself paused.
  void pauseAll();
  void resumeAll();

 private:
  struct Channel {
    rt::VoiceId voice = 0;
    std::shared_ptr<rt::AudioClipData> clip;  // keeps the chunk alive while it plays
    bool paused = false;                      // paused by the game, not by pauseAll()
  };
  int start(const std::shared_ptr<rt::AudioClipData>& clip, float volume, bool loop);
  int channelOf(rt::VoiceId voice) const;  // -1 when the voice is over

  std::string assetRoot_;
  std::vector<Channel> channels_;
  rt::VoiceId nextVoice_ = 1;
  std::map<std::string, std::weak_ptr<rt::AudioClipData>> loaded_;
};

}  // namespace platform
