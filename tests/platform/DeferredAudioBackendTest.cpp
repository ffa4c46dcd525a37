// Clips whose files come after start-up: a voice asked before keeps what the game did to it and
// starts on the real clip once the file is there; other clips pass straight through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/DeferredAudioBackend.h"
#include "runtime/RecordingAudioBackend.h"
#include "tests/support/TestDir.h"

namespace platform {
namespace {

using rt::AudioCall;

// Drives a DeferredAudioBackend wrapped round a recording backend, with "Music/" as the one prefix
// whose clips may come late. The tests call the wrapper as a game would, then ask the recorder
// what got through to the inner backend. The path of a clip that is not there yet lands in asked,
// put() writes its file, and arrived() makes the wrapper look again.
class DeferredAudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The raw pointer has to be taken before the move. From then on the wrapper owns the recorder,
    // so recording is good only while audio lives.
    auto inner = std::make_unique<rt::RecordingAudioBackend>(rt::Resources(dir.string()));
    recording = inner.get();
    audio = std::make_unique<DeferredAudioBackend>(std::move(inner), std::vector<std::string>{"Music/"},
                                                   [this](const std::string& path) { asked.push_back(path); });
  }
  void put(const std::string& file) {
    // An ofstream does not create folders, so "Music" or "FX" has to be there before the file is
    // opened.
    std::filesystem::create_directories((dir / file).parent_path());
    std::ofstream(dir / file) << "not a header the recorder can read a length from";
  }
  // Declared before audio, so it is destroyed after it.
  testsupport::TestDir dir{"memory-deferred-audio"};
  rt::RecordingAudioBackend* recording = nullptr;
  std::unique_ptr<DeferredAudioBackend> audio;
  std::vector<std::string> asked;
};

TEST_F(DeferredAudioBackendTest, AVoiceAskedBeforeItsFileStartsOnItWithWhatTheGameDid) {
  auto clip = audio->load("Music/BGMusic");
  ASSERT_TRUE(clip) << "a stand-in, not nothing";
  EXPECT_EQ(audio->load("Music/BGMusic"), clip);
  EXPECT_EQ(asked, std::vector<std::string>{"Music/BGMusic"}) << "the file is asked for once";
  // Both loads were answered by the wrapper itself; the inner backend has not been asked.
  EXPECT_EQ(recording->count(AudioCall::Kind::Load), 0);

  const auto voice = audio->play(clip, 0.5f, true);
  ASSERT_NE(voice, 0u);
  EXPECT_TRUE(audio->isPlaying(voice)) << "as it will once the file is there";
  audio->setVolume(voice, 0.2f);
  audio->pause(voice);
  EXPECT_FALSE(audio->isPlaying(voice));
  // A second waiting voice, stopped before the file comes. If it were kept, two voices would start
  // below instead of one.
  const auto stopped = audio->play(clip, 1.0f, false);
  audio->stop(stopped);
  audio->playOneShot(clip, 1.0f);  // nothing to play yet: dropped
  EXPECT_EQ(recording->voiceCount(), 0u);

  audio->arrived("Music/BGMusic");  // not there after all: the voices go on waiting
  EXPECT_EQ(recording->voiceCount(), 0u);
  put("Music/BGMusic.ogg");
  audio->arrived("Music/BGMusic");
  ASSERT_EQ(recording->voiceCount(), 1u) << "only the voice not stopped starts";
  const auto& played = recording->calls();
  // The inner voice is found through its recorded Play call, as the id the wrapper gave out need
  // not be the inner one.
  const auto play = std::find_if(played.begin(), played.end(), [](const AudioCall& c) { return c.kind == AudioCall::Kind::Play; });
  ASSERT_NE(play, played.end());
  const auto started = recording->voice(play->voice);
  ASSERT_TRUE(started);
  // Played at 0.5 and set to 0.2 while waiting: the last value counts.
  EXPECT_FLOAT_EQ(started->volume, 0.2f);
  EXPECT_TRUE(started->loop);
  EXPECT_TRUE(started->paused);

  audio->resume(voice);
  EXPECT_TRUE(audio->isPlaying(voice));
  EXPECT_FALSE(recording->voice(play->voice)->paused);
  audio->setVolume(voice, 0.7f);
  EXPECT_FLOAT_EQ(recording->voice(play->voice)->volume, 0.7f);
  audio->stop(voice);
  EXPECT_FALSE(audio->isPlaying(voice));
  EXPECT_EQ(recording->voiceCount(), 0u);

  // Once there, the clip loads as any other.
  recording->clearCalls();
  EXPECT_NE(audio->load("Music/BGMusic"), nullptr);
  // The calls were cleared just before, so this one is the new load reaching the inner backend.
  EXPECT_EQ(recording->count(AudioCall::Kind::Load), 1);
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(DeferredAudioBackendTest, OtherClipsPassStraightThrough) {
  EXPECT_EQ(audio->load("FX/ButtonTap"), nullptr) << "a missing effect is missing, not awaited";
  put("FX/ButtonTap.ogg");
  auto clip = audio->load("FX/ButtonTap");
  ASSERT_TRUE(clip);
  const auto voice = audio->play(clip, 0.4f, false);
  // Here the wrapper's id works directly on the recorder.
  ASSERT_TRUE(recording->voice(voice)) << "the inner backend's own voice";
  audio->pause(voice);
  EXPECT_TRUE(recording->voice(voice)->paused);
  audio->stop(voice);
  EXPECT_EQ(recording->voiceCount(), 0u);
  audio->playOneShot(clip, 1.0f);
  EXPECT_EQ(recording->count(AudioCall::Kind::PlayOneShot), 1);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace platform
