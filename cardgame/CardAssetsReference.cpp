// The default art set: file names fixed by the art folder's conventions.
#include "cardgame/CardAssetsReference.h"

// Fills the sprite record by joining the prefix to fixed file names; no separator is added, so the
// prefix must end in its own slash, as "art/" does to give "art/card_back.svg".
CardAssetsReference CardAssetsReference::fromArtFolder(const std::string& prefix) {
  CardAssetsReferenceData d;
  d.cardBGSprites = {prefix + "card_back.svg"};
  d.cardFaceSprite = prefix + "card_face.svg";
  d.clubSprite = prefix + "suit_club.svg";
  d.diamondSprite = prefix + "suit_diamond.svg";
  d.heartSprite = prefix + "suit_heart.svg";
  d.spadeSprite = prefix + "suit_spade.svg";
  d.jackSprite = prefix + "jack.svg";
  d.queenSprite = prefix + "queen.svg";
  d.kingSprite = prefix + "king.svg";
  d.jokerSprite = prefix + "joker.svg";
  return CardAssetsReference(std::move(d));
}
