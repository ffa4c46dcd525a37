// SDL start-up. Subsystems are opened one by one so that a machine without a sound card (or, in
// headless runs, without any display) still gets everything else.
#include "platform/SdlSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "runtime/Log.h"

namespace platform {

std::unique_ptr<SdlSystem> SdlSystem::start(const Config& config, std::string* error) {
  std::unique_ptr<SdlSystem> sys(new SdlSystem());
  sys->headless_ = config.headless;
  if (config.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen,dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  // Touch and mouse are translated by us; SDL's synthetic copies would double every tap.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL could not start: ") + SDL_GetError();
    return nullptr;
  }
  sys->video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!sys->video_) {
    // Headless rendering goes to a software surface and needs no video driver.
    if (!config.headless) {
      if (error) *error = std::string("no display could be opened: ") + SDL_GetError();
      return nullptr;
    }
    rt::Log::info(std::string("SDL video unavailable, drawing offscreen only: ") + SDL_GetError());
  }
  SDL_InitSubSystem(SDL_INIT_SENSOR);
  SDL_InitSubSystem(SDL_INIT_HAPTIC);

  sys->img_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (TTF_Init() != 0) {
    if (error) *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
    return nullptr;
  }
  sys->ttf_ = true;

  if (config.audio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      Mix_Init(MIX_INIT_OGG);
      if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
        sys->audio_ = true;
      } else {
        rt::Log::info(std::string("no sound device, playing silently: ") + Mix_GetError());
      }
    } else {
      rt::Log::info(std::string("no audio driver, playing silently: ") + SDL_GetError());
    }
  }
  return sys;
}

SdlSystem::~SdlSystem() {
  if (audio_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (ttf_) TTF_Quit();
  if (img_) IMG_Quit();
  SDL_Quit();
}

}  // namespace platform
