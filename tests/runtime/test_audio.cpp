/*
 * Checks audio playback without a sound device. An AudioSource turns play, mute and volume calls
 * into requests to a RecordingAudioBackend, which logs them as AudioCall entries and models the
 * voices they start. Time for those voices passes through advance(), so positions and clip ends
 * come out exact. Tests read the log to see what was requested and the voice table to see what is
 * sounding now. The later tests cover clip loading, WAV length and resource path lookup, partly
 * against the real assets folder.
 */
#include "runtime/Audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "runtime/RecordingAudioBackend.h"
#include "runtime/Resources.h"
#include "runtime/Runtime.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using Kind = AudioCall::Kind;

// getenv() returns null when the variable is unset; the root is then the relative folder "assets",
// so the result depends on the working directory.
Resources sourceAssets() {
  const char* src = std::getenv("MEMORY_SOURCE_DIR");
  return Resources(src ? (fs::path(src) / "assets").string() : std::string("assets"));
}

// The clips are built in memory with a given length, so the backend's root need not exist.
// GoogleTest makes a new fixture per test, which gives every test an empty log and voice ids that
// count from 1 again.
class AudioSourceTest : public ::testing::Test {
 protected:
  RecordingAudioBackend backend{Resources("/nonexistent")};
  AudioClip music{RecordingAudioBackend::makeClip("Music/BGMusic", 60)};
  AudioClip tap{RecordingAudioBackend::makeClip("FX/ButtonTap", 0.2f)};
};

TEST_F(AudioSourceTest, MutingKeepsThePlaceOfTheMusic) {
  AudioSource source(&backend);
  source.setClip(music);
  source.setLoop(true);
  source.setVolume(0.8f);
  source.play();
  backend.advance(3);
  // Read straight after play(), while the last log entry still belongs to the music; later calls
  // would move back() on.
  VoiceId voice = backend.calls().back().voice;

  source.setMute(true);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FLOAT_EQ(backend.voice(voice)->volume, 0.0f);
  backend.advance(2);
  source.setMute(false);

  ASSERT_TRUE(backend.voice(voice));
  EXPECT_FLOAT_EQ(backend.voice(voice)->volume, 0.8f);
  // 3 s before muting plus 2 s while muted gives 5: a muted voice keeps running.
  EXPECT_FLOAT_EQ(backend.voice(voice)->position, 5.0f);
  EXPECT_EQ(backend.count(Kind::Play), 1);
  // Muting works through the volume alone. A stop or pause here would lose or hold the position.
  EXPECT_EQ(backend.count(Kind::Stop) + backend.count(Kind::Pause), 0);
}

TEST_F(AudioSourceTest, PlayRestartsPauseHoldsAndAnUnloopedClipEnds) {
  AudioSource source(&backend);
  EXPECT_FALSE(source.playOnAwake());
  source.setClip(tap);
  source.play();
  VoiceId first = backend.calls().back().voice;
  source.play();  // from the beginning again, cutting off the first play
  EXPECT_FALSE(backend.voice(first));
  EXPECT_EQ(backend.voiceCount(), 1u);

  source.pause();
  EXPECT_FALSE(source.isPlaying());
  // The clip lasts 0.2 s, so if this paused second counted, the voice would be over before
  // unPause().
  backend.advance(1);
  source.unPause();
  EXPECT_TRUE(source.isPlaying());
  // 0.25 s exceeds the 0.2 s clip and looping was not turned on, so the voice ends by itself.
  backend.advance(0.25f);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapFollowTheSourceVolumeAndStopWithIt) {
  AudioSource source(&backend);
  source.setClip(music);
  source.play();
  source.setVolume(0.5f);
  source.playOneShot(tap, 1.0f);
  source.playOneShot(tap, 0.5f);
  EXPECT_EQ(backend.voiceCount(), 3u);
  // Source volume 0.5 times the one-shot's own scale 0.5 gives 0.25.
  EXPECT_FLOAT_EQ(backend.calls().back().volume, 0.25f);

  source.setMute(true);  // effects still sounding fall silent
  // Voice 1 is the music; 2 and 3 are the two one-shots.
  for (VoiceId v = 1; v <= 3; ++v) EXPECT_FLOAT_EQ(backend.voice(v)->volume, 0.0f) << v;
  source.playOneShot(tap);
  EXPECT_FLOAT_EQ(backend.calls().back().volume, 0.0f);
  source.setMute(false);
  // Voice 2 was started with scale 1.0, so unmuting brings it back to 0.5 * 1.0. Its scale has to
  // outlive the mute.
  EXPECT_FLOAT_EQ(backend.voice(2)->volume, 0.5f);

  source.stop();
  EXPECT_EQ(backend.voiceCount(), 0u);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, ListenerVolumeScalesAllButSourcesThatIgnoreIt) {
  // The listener volume is static and shared by all sources. Both results are copied out first and
  // the value is put back to 1 before the checks, so later tests in the process are not scaled.
  AudioSource::setListenerVolume(0.5f);
  AudioSource plain(&backend), ignoring(&backend);
  ignoring.setIgnoreListenerVolume(true);
  plain.playOneShot(tap);
  float plainVolume = backend.calls().back().volume;
  ignoring.playOneShot(tap);
  float ignoringVolume = backend.calls().back().volume;
  AudioSource::setListenerVolume(1.0f);
  EXPECT_FLOAT_EQ(plainVolume, 0.5f);
  EXPECT_FLOAT_EQ(ignoringVolume, 1.0f);
}

TEST_F(AudioSourceTest, NoClipOrNoBackendPlaysNothing) {
  AudioSource source(&backend);
  source.play();
  source.playOneShot(AudioClip());
  EXPECT_FALSE(source.isPlaying());
  // Neither the missing clip nor the empty one gets as far as a Play request.
  EXPECT_EQ(backend.count(Kind::Play), 0);

  AudioSource silent;  // no backend and no runtime
  silent.setClip(music);
  silent.play();
  silent.playOneShot(tap);
  silent.setMute(true);
  EXPECT_FALSE(silent.isPlaying());
}

TEST(AudioSourceRuntime, UsesTheRuntimeBackendWhenGivenNone) {
  Runtime runtime;
  auto owned = std::make_unique<RecordingAudioBackend>(Resources("/nonexistent"));
  // Kept before the move, because owned is null afterwards. The runtime owns the backend from then
  // on and this pointer merely observes it.
  auto* backend = owned.get();
  runtime.setAudio(std::move(owned));
  AudioSource source;
  source.setClip(AudioClip(RecordingAudioBackend::makeClip("Music/BGMusic", 10)));
  source.play();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(backend->count(Kind::Play), 1);
}

TEST(AudioClipLoading, MissingClipIsEmptyAndRealFilesAreFoundWithoutExtension) {
  RecordingAudioBackend backend(sourceAssets());
  AudioClip missing = AudioClip::load(backend, "FX/NoSuchEffect");
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(missing.name(), "");
  EXPECT_FLOAT_EQ(missing.length(), 0);

  AudioClip tap = AudioClip::load(backend, "FX/ButtonTap");
  ASSERT_FALSE(tap.empty());
  // The name is the last part of the key, while path() keeps the whole key without an extension.
  EXPECT_EQ(tap.name(), "ButtonTap");
  EXPECT_EQ(tap.path(), "FX/ButtonTap");
  // Loose bounds, so replacing the effect with one of another length does not break the test.
  EXPECT_GT(tap.length(), 0.01f);
  EXPECT_LT(tap.length(), 30.0f);
  // Loads are logged too, failed ones included: entry 0 is the missing effect, entry 1 the tap.
  EXPECT_FALSE(backend.calls()[0].found);
  EXPECT_TRUE(backend.calls()[1].found);
}

TEST(RecordingBackendLog, KeepsOnlyTheMostRecentCallsInOrderWhileVoicesStayExact) {
  // The log holds three entries. One play and four volume changes make five calls, so the play and
  // the 0.1 change drop out and 0.2, 0.3 and 0.4 remain.
  RecordingAudioBackend backend(Resources("/nonexistent"), 3);
  auto clip = RecordingAudioBackend::makeClip("Music/BGMusic", 10);
  VoiceId music = backend.play(clip, 1.0f, true);
  for (float v : {0.1f, 0.2f, 0.3f, 0.4f}) backend.setVolume(music, v);

  ASSERT_EQ(backend.calls().size(), 3u);
  EXPECT_FLOAT_EQ(backend.calls().front().volume, 0.2f);
  EXPECT_FLOAT_EQ(backend.calls().back().volume, 0.4f);
  EXPECT_EQ(backend.count(Kind::Play), 0);  // dropped from the window
  // The voice itself is state, not log: nothing about it is forgotten.
  ASSERT_TRUE(backend.voice(music));
  EXPECT_FLOAT_EQ(backend.voice(music)->volume, 0.4f);
  EXPECT_TRUE(backend.isPlaying(music));
}

TEST(AudioClipLoading, WavLengthComesFromItsHeader) {
  // The process id keeps test runs going on at the same time from writing the same file.
  fs::path file = fs::temp_directory_path() / ("clip_" + std::to_string(::getpid()) + ".wav");
  {
    // 8 kHz mono 16-bit, 4000 samples = 0.5 s.
    std::ofstream out(file, std::ios::binary);
    // Bytes go out in the host's order, which matches the little-endian fields of a WAV file on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t dataBytes = 8000;
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    out.write("RIFF", 4), u32(36 + dataBytes), out.write("WAVE", 4);
    // In order: chunk size, PCM, one channel, sample rate, bytes per second (8000 * 2), bytes per
    // sample frame, bits per sample.
    out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    out.write("data", 4), u32(dataBytes);
    std::string silence(dataBytes, '\0');
    out.write(silence.data(), silence.size());
  }
  // The stream was closed at the end of the block above, so the whole file is on disk. 8000 data
  // bytes at 16000 per second give 0.5 s.
  EXPECT_NEAR(RecordingAudioBackend::fileLength(file.string()), 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(RecordingAudioBackend::fileLength("/nonexistent.wav"), 0);
  fs::remove(file);
}

TEST(ResourcesLookup, PathsStayInsideTheRoot) {
  Resources res = sourceAssets();
  EXPECT_TRUE(res.exists("FX/ButtonTap.ogg"));
  EXPECT_FALSE(res.exists("FX"));  // a folder is not a resource
  EXPECT_EQ(res.findAudio("FX/ButtonTap"), res.path("FX/ButtonTap.ogg"));
  EXPECT_EQ(res.findAudio("FX/ButtonTap.ogg"), res.path("FX/ButtonTap.ogg"));
  // Two keys climb out with "..", one of them by way of a real folder, one is absolute and one is
  // empty. Refusal shows as an empty string, not as an exception.
  for (const char* bad : {"../CMakeLists.txt", "/etc/passwd", "FX/../../CMakeLists.txt", ""}) {
    EXPECT_EQ(res.findAudio(bad), "") << bad;
    EXPECT_FALSE(res.exists(bad)) << bad;
  }
  EXPECT_EQ(res.path("/etc/passwd"), "");
}

}  // namespace
}  // namespace rt
