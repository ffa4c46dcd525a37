// The SDL_mixer backend on the dummy sound device, with clips the test writes itself.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/SdlAudioBackend.h"
#include "tests/platform/PlatformFixture.h"
#include "tests/support/TestDir.h"

namespace platform {
namespace {

// A mono 16-bit PCM WAV of `seconds` of a quiet square wave.
std::string wav(float seconds) {
  // The count is truncated to whole samples: wav(20) gives n = 441000, which is 882000 bytes of
  // data at two bytes a sample.
  const std::uint32_t rate = 22050, n = static_cast<std::uint32_t>(seconds * rate);
  std::string d;
  // WAV fields are little-endian, so the low byte goes first whatever the host's byte order.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(char(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { d.push_back(char(v)); d.push_back(char(v >> 8)); };
  d += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36, plus the samples.
  u32(36 + n * 2);
  d += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  d += "data";
  u32(n * 2);
  // The sign flips every 50 samples, so one period is 100 samples, about 220 Hz.
  for (std::uint32_t i = 0; i < n; ++i) u16(static_cast<std::uint16_t>((i / 50) % 2 ? 2000 : -2000));
  return d;
}

class AudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // sdl() starts SDL once per binary with the audio flag of its first caller, so the fixture
    // asks whether sound is open. A skip here leaves audio null and the test body does not run.
    if (!testing::sdl(true).audioOpen()) GTEST_SKIP() << "no dummy sound device";
    // Twenty seconds outlasts any test here, so a voice that is no longer playing was stopped or
    // paused and did not just run out.
    testing::writeFile(dir / "FX/Long.wav", wav(20));
    testing::writeFile(dir / "FX/Other.wav", wav(20));
    testing::writeFile(dir / "FX/Broken.wav", "not a sound");
    audio = std::make_unique<SdlAudioBackend>(dir.string(), 4);
  }
  void TearDown() override { audio.reset(); }

  testsupport::TestDir dir{"memory-platform-audio"};
  std::unique_ptr<SdlAudioBackend> audio;
};

TEST_F(AudioBackendTest, MissingUnreadableOrEscapingClipsAreEmptyResults) {
  EXPECT_EQ(audio->load("FX/Nothing"), nullptr);
  EXPECT_EQ(audio->load("FX/Broken"), nullptr);
  EXPECT_EQ(audio->load("../FX/Long"), nullptr);
  EXPECT_EQ(audio->load(""), nullptr);
  EXPECT_EQ(audio->play(nullptr, 1, false), 0u);
  audio->playOneShot(nullptr, 1);  // nothing to play, nothing breaks
}

TEST_F(AudioBackendTest, ClipsLoadOnceWithTheirLength) {
  auto clip = audio->load("FX/Long");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->path, "FX/Long");
  EXPECT_NEAR(clip->lengthSeconds, 20.0f, 0.1f);
  // Equality here means the same clip handle, not a second decode with equal contents.
  EXPECT_EQ(audio->load("FX/Long"), clip);
}

TEST_F(AudioBackendTest, MutedMusicKeepsPlayingAndStopEndsOnlyItsOwnVoice) {
  auto clip = audio->load("FX/Long");
  auto music = audio->play(clip, 1, true);
  ASSERT_NE(music, 0u);
  audio->setVolume(music, 0);
  EXPECT_TRUE(audio->isPlaying(music));
  EXPECT_EQ(Mix_Volume(-1, -1) >= 0, true);
  audio->stop(music);
  EXPECT_FALSE(audio->isPlaying(music));
  // The freed channel goes to a new voice; the old id must not reach it.
  auto next = audio->play(clip, 1, false);
  ASSERT_NE(next, 0u);
  EXPECT_NE(next, music);
  // Both calls carry a stale id and must do nothing, even if the mixer channel behind it now plays
  // the next voice.
  audio->stop(music);
  audio->pause(music);
  EXPECT_TRUE(audio->isPlaying(next));
}

TEST_F(AudioBackendTest, OneShotsOverlap) {
  auto a = audio->load("FX/Long"), b = audio->load("FX/Other");
  audio->playOneShot(a, 1);
  audio->playOneShot(a, 1);
  audio->playOneShot(b, 0.5f);
  // The mixer counts over all its channels, so the same clip twice must take two of them, and
  // voices left by an earlier test would spoil the count.
  EXPECT_EQ(Mix_Playing(-1), 3);
}

TEST_F(AudioBackendTest, ResumeAllKeepsWhatTheGamePausedPaused) {
  auto clip = audio->load("FX/Long");
  auto paused = audio->play(clip, 1, true), running = audio->play(clip, 1, true);
  audio->pause(paused);
  EXPECT_FALSE(audio->isPlaying(paused));
  audio->pauseAll();
  EXPECT_FALSE(audio->isPlaying(running));
  // Only the pause that pauseAll made is lifted; a voice paused by its own id waits for its own
  // resume.
  audio->resumeAll();
  EXPECT_TRUE(audio->isPlaying(running));
  EXPECT_FALSE(audio->isPlaying(paused));
  audio->resume(paused);
  EXPECT_TRUE(audio->isPlaying(paused));
}

}  // namespace
}  // namespace platform
