// Shared set-up for platform tests: SDL started headless once per test binary, and a scratch
// folder for fixture files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/SdlSystem.h"

namespace platform::testing {

inline SdlSystem& sdl(bool audio = false) {
  static std::unique_ptr<SdlSystem> sys = [audio] {
    std::string error;
    SdlSystem::Config config;
    config.headless = true;
    config.audio = audio;
    auto s = SdlSystem::start(config, &error);
    if (!s) ADD_FAILURE() << error;
    return s;
  }();
  return *sys;
}

inline void writeFile(const std::filesystem::path& path, const std::string& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

}  // namespace platform::testing
