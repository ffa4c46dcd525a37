// The sound player: effect cache, missing resources, the two switches and the single instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "player/PlayerPreference.h"
#include "runtime/Audio.h"
#include "runtime/RecordingAudioBackend.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/SettingsStore.h"
#include "services/SoundManager.h"

namespace fs = std::filesystem;
using Kind = rt::AudioCall::Kind;

// Runs SoundManager in a real runtime whose audio backend records the calls it gets. build() must
// come first in each test: it installs the backend, registers two scenes, loads the first and
// steps one frame, and until then the raw pointers here are null. Tests then call the manager or
// flip PlayerPreference, and judge the outcome by counting recorded calls per kind and path and by
// reading the music source's state. The runtime owns what the pointers refer to, so they are good
// only while it lives.
class Sound : public ::testing::Test {
 protected:
  std::unique_ptr<rt::Runtime> runtime;
  rt::RecordingAudioBackend* audio = nullptr;
  SoundManager* sound = nullptr;
  rt::AudioSource* music = nullptr;

  // A fresh install unless `musicOn` is false; assets from `assetsRoot` (default: ours).
  void build(bool musicOn = true, std::string assetsRoot = std::string(MEMORY_ASSETS)) {
    runtime = std::make_unique<rt::Runtime>();
    auto backend = std::make_unique<rt::RecordingAudioBackend>(rt::Resources(assetsRoot));
    // Taken before the move below, which hands the backend to the runtime and leaves the local
    // pointer empty.
    audio = backend.get();
    runtime->setAudio(std::move(backend));
    // Stored before the scene loads, so the components find the values when they start. With them
    // the music does not begin.
    if (!musicOn) {
      runtime->settings().setInt("1", 1);
      runtime->settings().setInt("isSFXEnabled", 1);
    }
    runtime->scenes().registerScene(1, "GameScene", [this](rt::Scene& scene) {
      scene.createObject("Prefs").addComponent<PlayerPreference>();
      addSoundManager(scene);
    });
    // Builds a second manager on purpose. Only the first one reaches `sound` and `music`, because
    // addSoundManager fills them just while they are null.
    runtime->scenes().registerScene(2, "Other", [this](rt::Scene& scene) { addSoundManager(scene); });
    runtime->scenes().loadScene(1);
    runtime->step(rt::FrameLoop::kFrame);
  }
  SoundManager& addSoundManager(rt::Scene& scene) {
    auto& o = scene.createObject("SoundManager");
    auto& m = o.addComponent<rt::AudioSource>(&runtime->audio());
    auto& fx = o.addComponent<rt::AudioSource>(&runtime->audio());
    auto& s = o.addComponent<SoundManager>();
    m.setLoop(true);
    // The sources and the clip are assigned after the component was added, so they have to be in
    // place before the first frame starts the music.
    s.musicSource = &m;
    s.sfxSource = &fx;
    s.bgMusicClip = rt::AudioClip::load(runtime->audio(), "Music/BGMusic");
    if (!sound) {
      sound = &s;
      music = &m;
    }
    return s;
  }
  int count(Kind kind, const std::string& path) const {
    int n = 0;
    for (const auto& c : audio->calls())
      if (c.kind == kind && c.path == path) ++n;
    return n;
  }
  // A play may be recorded under either kind, so both are added up and a test need not know which
  // one the source used.
  int plays(const std::string& path) const { return count(Kind::Play, path) + count(Kind::PlayOneShot, path); }
};

TEST_F(Sound, EffectsLoadOnceAndHonourTheSwitch) {
  build();
  sound->PlayOneShot(AudioClips::Slide, 1.0f);
  sound->PlayOneShot(AudioClips::Slide, 1.0f);
  // Two plays but one load: the second call takes the clip from the cache.
  EXPECT_EQ(count(Kind::Load, "FX/Slide"), 1);
  EXPECT_EQ(plays("FX/Slide"), 2);

  PlayerPreference::isSFXEnabled(false);
  sound->PlayOneShot(AudioClips::WrongTap, 1.0f);
  EXPECT_EQ(plays("FX/WrongTap"), 0);
  ASSERT_EQ(sound->audioClipsMap().count(AudioClips::WrongTap), 1u);  // loaded before the check
  EXPECT_FALSE(sound->audioClipsMap().at(AudioClips::WrongTap).empty());
}

TEST_F(Sound, AMissingResourceIsLookedUpOnceThenSkipped) {
  // The process id in the name keeps test processes that run in parallel from removing each
  // other's folder.
  const auto empty = fs::temp_directory_path() / ("no-assets-" + std::to_string(::getpid()));
  fs::create_directories(empty);
  build(true, empty.string());
  for (int i = 0; i < 3; ++i) sound->PlayOneShot(AudioClips::LevelWin, 1.0f);
  // The failed lookup is remembered as well: three calls make one load and no play. Without that,
  // a missing file would be searched for at each tap.
  EXPECT_EQ(count(Kind::Load, "FX/LevelWin"), 1);
  EXPECT_EQ(plays("FX/LevelWin"), 0);
  fs::remove_all(empty);
}

TEST_F(Sound, MusicStartsOnStartAndMutingKeepsItsPlace) {
  build();
  ASSERT_TRUE(music->isPlaying());
  EXPECT_EQ(count(Kind::Play, "Music/BGMusic"), 1);
  // Both the game clock and the backend move on, so the track is two seconds in when it is muted.
  runtime->advance(2);
  audio->advance(2);
  sound->ToggleMusic();
  EXPECT_FALSE(PlayerPreference::isMusicEnabled());
  EXPECT_TRUE(music->mute());
  EXPECT_TRUE(music->isPlaying());
  sound->ToggleMusic();
  EXPECT_TRUE(PlayerPreference::isMusicEnabled());
  EXPECT_FALSE(music->mute());
  EXPECT_EQ(count(Kind::Play, "Music/BGMusic"), 1);  // continued, not restarted
}

TEST_F(Sound, UnmutingMusicThatNeverStartedStartsItFromTheBeginning) {
  build(false);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(count(Kind::Play, "Music/BGMusic"), 0);
  std::vector<bool> events;
  // The event carries the muted state, not the enabled one, so switching the music on reports
  // false.
  auto sub = SoundManager::onMusicToggleEvent.add([&](bool muted) { events.push_back(muted); });
  sound->ToggleMusic();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(count(Kind::Play, "Music/BGMusic"), 1);
  EXPECT_EQ(events, std::vector<bool>{false});
}

TEST_F(Sound, ToggleFXTwiceRestoresTheSwitch) {
  build();
  std::vector<bool> events;
  auto sub = SoundManager::onFXToggleEvent.add([&](bool muted) { events.push_back(muted); });
  sound->ToggleFX();
  EXPECT_FALSE(PlayerPreference::isSFXEnabled());
  sound->PlayOneShot(AudioClips::ButtonTap, 1.0f);
  EXPECT_EQ(plays("FX/ButtonTap"), 0);
  sound->ToggleFX();
  EXPECT_TRUE(PlayerPreference::isSFXEnabled());
  // The first toggle silences the effects and sends true, the second brings them back and sends
  // false.
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST_F(Sound, ASecondPlayerInALaterSceneDestroysItself) {
  build();
  SoundManager* first = SoundManager::instance();
  ASSERT_EQ(first, sound);
  // The first manager has to survive this scene change, while the one built by scene 2 must remove
  // its object within the next frame. The single recorded music play shows that the duplicate
  // started nothing and the first did not restart.
  runtime->scenes().loadScene(2);
  runtime->step(rt::FrameLoop::kFrame);
  EXPECT_EQ(SoundManager::instance(), first);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(count(Kind::Play, "Music/BGMusic"), 1);
  EXPECT_EQ(runtime->scenes().activeScene()->find("SoundManager"), nullptr);
}

TEST_F(Sound, ReportsTheLastEffectsThatSoundedAndTheMusicState) {
  build();
  EXPECT_EQ(sound->musicState(), "playing");
  sound->PlayOneShot(AudioClips::WrongTap, 1.0f);
  // Nine effects sound in all: one WrongTap, seven ButtonTap and one LevelWin. The list drops its
  // oldest entry when full, so WrongTap is gone from the front as long as RECENT_EFFECTS is eight
  // or less.
  for (int i = 0; i < 7; ++i) sound->PlayOneShot(AudioClips::ButtonTap, 1.0f);
  sound->PlaySound(AudioClips::LevelWin, 1.0f);
  ASSERT_EQ(sound->recentEffects().size(), SoundManager::RECENT_EFFECTS);
  EXPECT_EQ(sound->recentEffects().front(), "ButtonTap") << "the oldest one went";
  EXPECT_EQ(sound->recentEffects().back(), "LevelWin");
  PlayerPreference::isSFXEnabled(false);
  sound->PlayOneShot(AudioClips::Slide, 1.0f);
  EXPECT_EQ(sound->recentEffects().back(), "LevelWin") << "a silenced effect did not sound";

  // A muted source is still playing, so musicState() has to tell muted from playing; "stopped"
  // appears only once the source itself is stopped.
  sound->ToggleMusic();
  EXPECT_EQ(sound->musicState(), "muted");
  sound->ToggleMusic();
  music->stop();
  EXPECT_EQ(sound->musicState(), "stopped");
}
