// SDL start-up. Subsystems are opened one by one so that a machine without a sound card (or, in
// headless runs, without any display) still gets everything else.
#include "platform/SdlSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "runtime/Log.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#define MEMORY_QUIET_ALSA 1
#endif

namespace platform {
namespace {

#ifdef MEMORY_QUIET_ALSA
// ALSA prints every step of a failed open (eight lines on a machine without a sound card)
// through its own error handler, on standard error. SDL loads the library at run time; opening
// the same shared copy first and giving it a handler that stays quiet keeps those lines out.
// The failure itself still reaches us through SDL and goes to the log as one line.
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void* quietAlsa() {
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;  // no ALSA: nothing to quieten
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) {
    set(&quietAlsaError);
    return lib;
  }
  dlclose(lib);
  return nullptr;
}
#endif

}  // namespace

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

  // Without a runtime folder no Wayland display can be reached, and trying prints a complaint
  // of the library's own: then X11 (or the console) is all there is to try.
  if (!config.headless && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("XDG_RUNTIME_DIR"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL could not start: ") + SDL_GetError();
    return nullptr;
  }
  sys->video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // With no display SDL may settle on its offscreen or dummy driver by itself: a window would
  // open, unseen. Only asked for by name (SDL_VIDEODRIVER) is that a window.
  if (sys->video_ && !config.headless && !std::getenv("SDL_VIDEODRIVER")) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy") {
      if (error) *error = "no display could be opened: no X11 or Wayland display is set";
      return nullptr;
    }
  }
  if (!sys->video_) {
    // Headless rendering goes to a software surface and needs no video driver.
    if (!config.headless) {
      const char* x11 = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      std::string why = "no X11 or Wayland display is set";
      if (wayland || x11)
        why = std::string("display ") + (wayland ? wayland : x11) + " could not be reached (" + SDL_GetError() + ")";
      if (error) *error = "no display could be opened: " + why;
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
#ifdef MEMORY_QUIET_ALSA
    if (!config.headless) sys->alsa_ = quietAlsa();
#endif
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
#ifdef MEMORY_QUIET_ALSA
  if (alsa_) dlclose(alsa_);
#endif
}

}  // namespace platform
