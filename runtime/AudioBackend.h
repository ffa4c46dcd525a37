// The device side of audio. The runtime's AudioSource components drive it; platform/ implements
// it on the sound device, RecordingAudioBackend records calls for tests and headless runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// A loaded sound. Opaque to game code; the backend decides what is behind it.
struct AudioClipData {
  virtual ~AudioClipData() = default;
  std::string path;        // resource path it was loaded from ("FX/ButtonTap")
  float lengthSeconds = 0; // 0 when unknown
};

using VoiceId = std::uint64_t;  // 0 = none

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Loads a clip from a resource path without extension; null when there is none (never throws).
  virtual std::shared_ptr<AudioClipData> load(const std::string& resourcePath) = 0;
  // Starts a voice; returns its id, or 0 when it could not start.
  virtual VoiceId play(const std::shared_ptr<AudioClipData>& clip, float volume, bool loop) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void pause(VoiceId voice) = 0;
  virtual void resume(VoiceId voice) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;
  virtual bool isPlaying(VoiceId voice) const = 0;
  // Fire-and-forget overlapping voice.
  virtual void playOneShot(const std::shared_ptr<AudioClipData>& clip, float volume) = 0;
};

}  // namespace rt
