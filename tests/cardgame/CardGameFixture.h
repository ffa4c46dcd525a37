// A small game scene for the card-game tests: camera and UI root, preferences, the sound
// player on a recording backend, the board (pool holder hidden) and the session with their
// ports wired as the game scene wires them (sounds to the sound player, the open rule to the
// session, the statistic to a list, the set-up event to the fixture's own), on a fresh headless
// runtime with the fixed-frame clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/CardTemplate.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "cardgame/UICard.h"
#include "player/PlayerPreference.h"
#include "runtime/Audio.h"
#include "runtime/Camera.h"
#include "runtime/RecordingAudioBackend.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/UIScaler.h"
#include "services/SoundManager.h"

class CardGameFixture : public ::testing::Test {
 protected:
  std::unique_ptr<rt::Runtime> runtime;
  rt::RecordingAudioBackend* audio = nullptr;
  MemoryCardGame* board = nullptr;
  GameManager* session = nullptr;
  rt::SceneObject* grid = nullptr;
  rt::SceneObject* pool = nullptr;
  std::vector<std::pair<std::string, int>> statistics;  // what the session submitted
  std::vector<std::string> statuses;
  std::vector<float> scores;
  rt::Event<CardGameFixture, bool> setupComplete;  // stands for the backend manager's
  void completeBackendSetup(bool success) { setupComplete.raise(success); }

  void TearDown() override { runtime.reset(); }

  // Builds and loads the scene; the board's start-up has run when this returns.
  void build(rt::Vec2 gridSize = {4, 4}, int gameTimer = 45) {
    runtime = std::make_unique<rt::Runtime>();
    auto backend = std::make_unique<rt::RecordingAudioBackend>();
    audio = backend.get();
    runtime->setAudio(std::move(backend));
    runtime->scenes().registerScene(1, "GameScene", [=, this](rt::Scene& scene) {
      auto& canvas = scene.createObject("Canvas");
      canvas.addComponent<rt::UIScaler>(rt::Vec2{540, 960}, 0.5f);
      auto& camera = canvas.addComponent<rt::Camera>(true);
      canvas.addComponent<PlayerPreference>();

      auto& soundObject = scene.createObject("SoundManager");
      auto& music = soundObject.addComponent<rt::AudioSource>(&runtime->audio());
      auto& sfx = soundObject.addComponent<rt::AudioSource>(&runtime->audio());
      auto& sound = soundObject.addComponent<SoundManager>();
      sound.musicSource = &music;
      sound.sfxSource = &sfx;

      pool = &canvas.createChild("CardsPool");
      pool->setActive(false);
      grid = &canvas.createChild("GameGrid");

      auto& game = canvas.createChild("Game");
      board = &game.addComponent<MemoryCardGame>();
      board->cardAssetsReference = CardAssetsReference::fromArtFolder();
      board->uiCardTemplate = CardTemplate::make();
      board->uiCamera = &camera;
      board->cardsPool = &pool->rect();
      board->gameGrid = &grid->rect();
      board->gridSize = gridSize;
      board->cellWidth = 150;
      board->cellHeight = 200;
      board->cardLocalScale = {0.5f, 0.5f};
      board->dealSeed = 7;
      session = &game.addComponent<GameManager>();
      session->memoryCardGame = board;
      session->gameTimer = gameTimer;
      auto effect = [](AudioClips clip) {
        if (auto* s = SoundManager::instance()) s->PlayOneShot(clip, 1.0f);
      };
      board->playCardEffect = effect;
      board->canOpenCard = [s = rt::Handle<GameManager>(session)] { return !s || s->takesTaps(); };
      session->playEffect = effect;
      session->submitStatistic = [this](const std::string& name, int value) { statistics.emplace_back(name, value); };
      session->backendSetupComplete = &setupComplete;
    });
    runtime->scenes().loadScene(1);
    runtime->step(rt::FrameLoop::kFrame);
    subs.push_back(GameManager::onStatusUpdateEvent.add([this](const std::string& s) { statuses.push_back(s); }));
    subs.push_back(GameManager::onScoreUpdateEvent.add([this](float s) { scores.push_back(s); }));
  }

  void advance(double seconds) { runtime->advance(seconds); }

  // Times a resource was started on the audio backend, one-shot or not.
  int played(const std::string& path) const {
    int n = 0;
    for (const auto& call : audio->calls())
      if ((call.kind == rt::AudioCall::Kind::Play || call.kind == rt::AudioCall::Kind::PlayOneShot) &&
          call.path == path)
        ++n;
    return n;
  }

  std::vector<UICard*> boardCards() const {
    std::vector<UICard*> out;
    for (const auto& h : board->uiGameCards())
      if (h) out.push_back(h.get());
    return out;
  }
  // The twin of `card` on the board (same rank and suit, other view).
  UICard* twinOf(const UICard* card) const {
    for (auto* c : boardCards())
      if (c != card && c->card().CompareTo(card->card()) == 0) return c;
    return nullptr;
  }
  UICard* nonTwinOf(const UICard* card) const {
    for (auto* c : boardCards())
      if (c->card().CompareTo(card->card()) != 0) return c;
    return nullptr;
  }
  // Deals with the session and waits out the preview and the turn-back flip.
  void playAndWaitFaceDown() {
    session->PlayGame();
    advance(1.0 + 0.4 + 0.05);
  }
  // Opens two cards and lets both flips end.
  void openPair(UICard* a, UICard* b) {
    a->OpenCard();
    b->OpenCard();
    advance(0.45);
  }

 private:
  std::vector<rt::Subscription> subs;
};
