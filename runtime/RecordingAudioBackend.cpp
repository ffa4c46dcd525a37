// Lengths come from the file headers only (no decoding): WAV from the data chunk size over the
// byte rate, Ogg Vorbis from the last page's granule position over the identification
// header's sample rate. Anything else reads as length 0.
#include "runtime/RecordingAudioBackend.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace rt {
namespace {

// Starts at the last byte, the most significant one: 44 AC 00 00 (hex) becomes 0xAC44, or 44100.
// The caller must have checked that `bytes` bytes are readable at p.
std::uint64_t readLE(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

float wavLength(const std::vector<unsigned char>& d) {
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return 0;
  std::uint64_t byteRate = 0;
  // Starts behind the 12 bytes of "RIFF", file size and "WAVE". Each chunk opens with a 4-byte id
  // and a 4-byte size, hence the 8 bytes needed to go on.
  for (std::size_t at = 12; at + 8 <= d.size();) {
    std::uint64_t size = readLE(&d[at + 4], 4);
    // The byte rate lies 8 bytes into the chunk's body, so 16 from its start, and reading it needs
    // 20 bytes.
    if (std::memcmp(&d[at], "fmt ", 4) == 0 && at + 20 <= d.size()) byteRate = readLE(&d[at + 16], 4);
    // Relies on "fmt " coming before "data"; otherwise the rate is still 0 and so is the result.
    // 176400 bytes at 88200 per second give 2 seconds.
    if (std::memcmp(&d[at], "data", 4) == 0)
      return byteRate ? static_cast<float>(static_cast<double>(size) / byteRate) : 0;
    // Chunks are padded to an even length that the size field leaves out: a size of 5 moves on by
    // 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return 0;
}

float oggLength(const std::vector<unsigned char>& d) {
  if (d.size() < 28 || std::memcmp(d.data(), "OggS", 4) != 0) return 0;
  // The page header is 27 bytes plus a segment table whose entry count is byte 26; with one
  // segment the first packet starts at 28.
  std::size_t packet = 27 + d[26];
  // The identification packet starts with type 1 and "vorbis"; its sample rate fills bytes 12 to
  // 15, hence the 16 bytes required.
  if (packet + 16 > d.size() || d[packet] != 1 || std::memcmp(&d[packet + 1], "vorbis", 6) != 0)
    return 0;
  std::uint64_t rate = readLE(&d[packet + 12], 4);
  if (rate == 0) return 0;
  // Searches backwards, so the first match is the last page. Starting 14 bytes before the end
  // keeps the 8-byte granule at offset 6 inside the data.
  for (std::size_t at = d.size() - 14; at > 0; --at) {
    if (std::memcmp(&d[at], "OggS", 4) == 0) {
      auto granule = static_cast<std::int64_t>(readLE(&d[at + 6], 8));
      // The granule position counts samples up to this page: 96000 at a rate of 48000 is 2
      // seconds. It is signed because -1 marks a page on which no packet ends.
      return granule > 0 ? static_cast<float>(static_cast<double>(granule) / rate) : 0;
    }
  }
  return 0;
}

}  // namespace

// The limit is raised to at least 1 because record() drops the front entry once the limit is
// reached, and with 0 it would pop an empty deque.
RecordingAudioBackend::RecordingAudioBackend(Resources resources, std::size_t callLogLimit)
    : resources_(std::move(resources)), callLogLimit_(std::max<std::size_t>(1, callLogLimit)) {}

void RecordingAudioBackend::record(AudioCall call) {
  if (calls_.size() >= callLogLimit_) calls_.pop_front();
  calls_.push_back(std::move(call));
}

std::shared_ptr<AudioClipData> RecordingAudioBackend::makeClip(std::string path, float lengthSeconds) {
  auto clip = std::make_shared<AudioClipData>();
  clip->path = std::move(path);
  clip->lengthSeconds = lengthSeconds;
  return clip;
}

float RecordingAudioBackend::fileLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  float length = wavLength(data);
  // Each parser checks its own signature and answers 0 for foreign data, so they can simply be
  // tried in turn.
  return length > 0 ? length : oggLength(data);
}

std::shared_ptr<AudioClipData> RecordingAudioBackend::load(const std::string& resourcePath) {
  std::string file = resources_.findAudio(resourcePath);
  std::shared_ptr<AudioClipData> clip;
  if (!file.empty()) clip = makeClip(resourcePath, fileLength(file));
  // Failed loads are recorded too, with `found` false.
  record({AudioCall::Kind::Load, resourcePath, 0, 0, false, clip != nullptr});
  return clip;
}

VoiceId RecordingAudioBackend::play(const std::shared_ptr<AudioClipData>& clip, float volume, bool loop) {
  // Voice ids start at 1, so 0 can mean "no voice". A null clip leaves no entry in the call log.
  if (!clip) return 0;
  VoiceId id = nextVoice_++;
  voices_[id] = Voice{clip, volume, loop, false, 0};
  record({AudioCall::Kind::Play, clip->path, id, volume, loop});
  return id;
}

// Recorded even when the voice has already ended or never existed, as with pause, resume and
// setVolume; the state change is then skipped.
void RecordingAudioBackend::stop(VoiceId voice) {
  record({AudioCall::Kind::Stop, {}, voice});
  voices_.erase(voice);
}

void RecordingAudioBackend::pause(VoiceId voice) {
  record({AudioCall::Kind::Pause, {}, voice});
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = true;
}

void RecordingAudioBackend::resume(VoiceId voice) {
  record({AudioCall::Kind::Resume, {}, voice});
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
}

void RecordingAudioBackend::setVolume(VoiceId voice, float volume) {
  record({AudioCall::Kind::SetVolume, {}, voice, volume});
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

// A paused voice counts as not playing, though voice() still returns it.
bool RecordingAudioBackend::isPlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && !it->second.paused;
}

void RecordingAudioBackend::playOneShot(const std::shared_ptr<AudioClipData>& clip, float volume) {
  if (!clip) return;
  // Logged with voice 0 and given no Voice entry, so it cannot be stopped and advance() does not
  // touch it.
  record({AudioCall::Kind::PlayOneShot, clip->path, 0, volume});
}

void RecordingAudioBackend::advance(float dt) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (!v.paused) v.position += dt;
    float length = v.clip->lengthSeconds;
    // A length of 0 means unknown, so such a voice keeps counting until stopped.
    if (length > 0 && v.position >= length) {
      if (v.loop) {
        // Keeps the overshoot, even across several rounds: position 5.5 in a 2 second clip becomes
        // 1.5.
        v.position = std::fmod(v.position, length);
      } else {
        // erase() returns the next element, so the increment below must be skipped.
        it = voices_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

int RecordingAudioBackend::count(AudioCall::Kind kind) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [kind](const AudioCall& c) { return c.kind == kind; }));
}

std::optional<RecordingAudioBackend::Voice> RecordingAudioBackend::voice(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end()) return std::nullopt;
  return it->second;
}

}  // namespace rt
