// Mixer voices. Channels are allocated by the mixer (first free one); we only remember which
// voice started last on each, so a stale id can never stop a newer sound.
#include "platform/SdlAudioBackend.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "runtime/Log.h"

namespace platform {
namespace {

// Owns its chunk, which is freed when the last shared_ptr to the clip goes.
struct MixClip : rt::AudioClipData {
  Mix_Chunk* chunk = nullptr;
  ~MixClip() override {
    if (chunk) Mix_FreeChunk(chunk);  // the mixer halts any channel still playing it
  }
};

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too, where
// Mix_Volume would only query the volume.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

Mix_Chunk* chunkOf(const std::shared_ptr<rt::AudioClipData>& clip) {
  // Gives null both for a null clip and for clip data of another type.
  auto* mix = dynamic_cast<MixClip*>(clip.get());
  return mix ? mix->chunk : nullptr;
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(std::string assetRoot, int channels) : assetRoot_(std::move(assetRoot)) {
  int n = Mix_AllocateChannels(channels);
  // Sized by what the mixer granted, not by what was asked, so an index here is a mixer channel
  // number.
  channels_.resize(std::max(0, n));
}

// Playback stops before the members, and with them the clips, are destroyed.
SdlAudioBackend::~SdlAudioBackend() { Mix_HaltChannel(-1); }

std::shared_ptr<rt::AudioClipData> SdlAudioBackend::load(const std::string& resourcePath) {
  // Refused before the disk is touched; any ".." counts, even inside a name such as "a..b".
  if (resourcePath.empty() || resourcePath.find("..") != std::string::npos || resourcePath[0] == '/')
    return nullptr;
  // The map holds weak pointers: a clip is shared while someone uses it, and an expired entry is
  // loaded again and overwritten.
  if (auto it = loaded_.find(resourcePath); it != loaded_.end())
    if (auto clip = it->second.lock()) return clip;
  for (const char* ext : {".ogg", ".wav"}) {
    std::string file = assetRoot_ + "/" + resourcePath + ext;
    // We close the file ourselves: the mixer leaks it when the data is not a sound it knows.
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) continue;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk) {
      rt::Log::error("Audio clip unreadable: " + file);
      continue;
    }
    auto clip = std::make_shared<MixClip>();
    clip->chunk = chunk;
    clip->path = resourcePath;
    int freq = 0, chans = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &chans) && freq > 0 && chans > 0) {
      // Decoded data is in the output format, so the device's spec gives the length. At 44100 Hz,
      // 16-bit stereo, one sample step is 4 bytes and 352800 bytes last 2 seconds.
      int bytesPerSample = (SDL_AUDIO_BITSIZE(format) / 8) * chans;
      clip->lengthSeconds = float(chunk->alen) / float(bytesPerSample * freq);
    }
    loaded_[resourcePath] = clip;
    return clip;
  }
  rt::Log::info("Audio clip not found: " + resourcePath);
  return nullptr;
}

// Leaves `voice` untouched, so the caller must set it at once or the channel's previous id would
// name the new sound.
int SdlAudioBackend::start(const std::shared_ptr<rt::AudioClipData>& clip, float volume, bool loop) {
  Mix_Chunk* chunk = chunkOf(clip);
  if (!chunk) return -1;
  // With no free channel the mixer returns -1 and the sound is dropped.
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= int(channels_.size())) return -1;
  // A channel keeps the volume of its previous sound, so it is set on each start.
  Mix_Volume(ch, mixVolume(volume));
  channels_[ch].clip = clip;
  channels_[ch].paused = false;
  return ch;
}

rt::VoiceId SdlAudioBackend::play(const std::shared_ptr<rt::AudioClipData>& clip, float volume, bool loop) {
  int ch = start(clip, volume, loop);
  if (ch < 0) return 0;
  channels_[ch].voice = nextVoice_++;
  return channels_[ch].voice;
}

void SdlAudioBackend::playOneShot(const std::shared_ptr<rt::AudioClipData>& clip, float volume) {
  int ch = start(clip, volume, false);
  // Zero replaces the id of whatever played here before, so that id no longer matches this
  // channel.
  if (ch >= 0) channels_[ch].voice = 0;
}

int SdlAudioBackend::channelOf(rt::VoiceId voice) const {
  if (voice == 0) return -1;
  // Mix_Playing also reports paused channels, which is why resume() can still find a paused voice.
  for (int ch = 0; ch < int(channels_.size()); ++ch)
    if (channels_[ch].voice == voice) return Mix_Playing(ch) ? ch : -1;
  return -1;
}

void SdlAudioBackend::stop(rt::VoiceId voice) {
  int ch = channelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  // Cleared after the halt, as this may release the last reference to the chunk.
  channels_[ch] = {};
}

void SdlAudioBackend::pause(rt::VoiceId voice) {
  if (int ch = channelOf(voice); ch >= 0) {
    Mix_Pause(ch);
    channels_[ch].paused = true;
  }
}

void SdlAudioBackend::resume(rt::VoiceId voice) {
  if (int ch = channelOf(voice); ch >= 0) {
    Mix_Resume(ch);
    channels_[ch].paused = false;
  }
}

void SdlAudioBackend::setVolume(rt::VoiceId voice, float volume) {
  if (int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

bool SdlAudioBackend::isPlaying(rt::VoiceId voice) const {
  int ch = channelOf(voice);
  return ch >= 0 && !Mix_Paused(ch);
}

void SdlAudioBackend::pauseAll() { Mix_Pause(-1); }
void SdlAudioBackend::resumeAll() {
  // Goes channel by channel, since Mix_Resume(-1) would wake the voices with `paused` set as well.
  for (int ch = 0; ch < int(channels_.size()); ++ch)
    if (!channels_[ch].paused) Mix_Resume(ch);
}

}  // namespace platform
