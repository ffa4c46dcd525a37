// The artwork a card view is drawn from: sprite paths under the asset folder.
//
// A read-only record handed to the board by the scene set-up; every entry must be filled and
// cardBGSprites must hold at least one back (the view uses the first).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CardAssetsReferenceData {
  std::vector<std::string> cardBGSprites;
  std::string cardFaceSprite;
  std::string clubSprite, diamondSprite, heartSprite, spadeSprite;
  std::string jackSprite, queenSprite, kingSprite, jokerSprite;
};

class CardAssetsReference {
 public:
  CardAssetsReference() = default;
  explicit CardAssetsReference(CardAssetsReferenceData data) : d_(std::move(data)) {}

  // Our own art set under assets/art (card_back.svg, card_face.svg, suit_*.svg ...).
  static CardAssetsReference fromArtFolder(const std::string& prefix = "art/");

  const std::vector<std::string>& cardBGSprites() const { return d_.cardBGSprites; }
  const std::string& cardFaceSprite() const { return d_.cardFaceSprite; }
  const std::string& clubSprite() const { return d_.clubSprite; }
  const std::string& diamondSprite() const { return d_.diamondSprite; }
  const std::string& heartSprite() const { return d_.heartSprite; }
  const std::string& spadeSprite() const { return d_.spadeSprite; }
  const std::string& jackSprite() const { return d_.jackSprite; }
  const std::string& queenSprite() const { return d_.queenSprite; }
  const std::string& kingSprite() const { return d_.kingSprite; }
  const std::string& jokerSprite() const { return d_.jokerSprite; }

 private:
  CardAssetsReferenceData d_;
};
