// Effects through the sound service; every caller passes volume 1.0 and the one-shot form.
#include "ui/DialogSound.h"

#include "services/SoundManager.h"

namespace uisound {


void playSlide() {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::Slide, 1.0f);
}

void playButtonTap() {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::ButtonTap, 1.0f);
}

}  // namespace uisound
