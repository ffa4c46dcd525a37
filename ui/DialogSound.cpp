#include "ui/DialogSound.h"

#include "services/SoundManager.h"

namespace uisound {

bool serviceExists() { return SoundManager::instance() != nullptr; }

void playSlide() {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::Slide, 1.0f);
}

void playButtonTap() {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::ButtonTap, 1.0f);
}

}  // namespace uisound
