// DeferredAudioBackend: an rt::AudioBackend over another, for clips whose files come after
// start-up (a page fetches its music once the first frame is drawn, so the first download stays
// small). Loading such a clip before its file is there gives a stand-in and asks for the file;
// a voice started on the stand-in keeps its volume, loop and pause, and starts on the real clip
// when arrived() says the file has come. A stand-in's one-shots are dropped. Every other clip
// and voice passes straight through. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/AudioBackend.h"

namespace platform {

class DeferredAudioBackend : public rt::AudioBackend {
 public:
  // Asked once per clip that is still to come, with its resource path ("Music/BGMusic").
  using Fetch = std::function<void(const std::string& resourcePath)>;

  // `deferred`: resource path prefixes whose files come later ("Music/"). REQUIRES: inner.
  DeferredAudioBackend(std::unique_ptr<rt::AudioBackend> inner, std::vector<std::string> deferred, Fetch fetch);

  // The file of a clip still to come is there now: its voices start on it.
  void arrived(const std::string& resourcePath);

  std::shared_ptr<rt::AudioClipData> load(const std::string& resourcePath) override;
  rt::VoiceId play(const std::shared_ptr<rt::AudioClipData>& clip, float volume, bool loop) override;
  void stop(rt::VoiceId voice) override;
  void pause(rt::VoiceId voice) override;
  void resume(rt::VoiceId voice) override;
  void setVolume(rt::VoiceId voice, float volume) override;
  bool isPlaying(rt::VoiceId voice) const override;
  void playOneShot(const std::shared_ptr<rt::AudioClipData>& clip, float volume) override;

 private:
  struct StandIn;
  // A voice asked of a stand-in: kept until its clip has come, then the inner voice it became.
  struct Waiting {
    std::shared_ptr<StandIn> clip;
    float volume = 0;
    bool loop = false;
    bool paused = false;
    rt::VoiceId inner = 0;  // once started on the real clip
  };
  // The inner clip behind `clip` (itself, or what its stand-in became); null while to come.
  std::shared_ptr<rt::AudioClipData> real(const std::shared_ptr<rt::AudioClipData>& clip) const;
  // The inner voice for `voice`; 0 for a stand-in voice still waiting, or one that never was.
  rt::VoiceId innerVoice(rt::VoiceId voice) const;
  bool isDeferred(const std::string& resourcePath) const;

  std::unique_ptr<rt::AudioBackend> inner_;
  std::vector<std::string> deferred_;
  Fetch fetch_;
  std::set<std::string> arrived_, asked_;
  std::map<std::string, std::weak_ptr<StandIn>> standIns_;
  std::map<rt::VoiceId, Waiting> waiting_;  // by the ids this backend gave
  rt::VoiceId nextWaiting_ = kWaitingBase;
  // Ids of stand-in voices, above any the inner backend gives.
  static constexpr rt::VoiceId kWaitingBase = rt::VoiceId(1) << 62;
};

}  // namespace platform
