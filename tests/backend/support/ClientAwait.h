// Helpers of the backend client tests: wait for one request's callback, a guest login request.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "backend/client/BackendClient.h"
#include "backend/client/HttpTransport.h"

namespace testsupport {

template <class R>
struct Outcome {
  std::optional<R> result;
  std::optional<backend::BackendError> error;
};

// Starts a request and drains the dispatcher until its callback ran (or a watchdog fires),
// checking that the callback came through the dispatcher on this thread, not inside the call.
template <class R, class Start>
Outcome<R> await(rt::Dispatcher& dispatcher, Start start) {
  Outcome<R> out;
  bool done = false;
  auto mainThread = std::this_thread::get_id();
  start(
      [&](const R& r) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        out.result = r;
        done = true;
      },
      [&](const backend::BackendError& e) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        out.error = e;
        done = true;
      });
  EXPECT_FALSE(done) << "callback ran inside the call";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    dispatcher.waitForWork(std::chrono::milliseconds(50));
    dispatcher.drain();
  }
  EXPECT_TRUE(done) << "no answer";
  return out;
}

// Drains the dispatcher until `condition` holds or 15 s of real time pass; returns it.
template <class Condition>
bool drainUntil(rt::Dispatcher& dispatcher, Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!condition() && std::chrono::steady_clock::now() < deadline) {
    dispatcher.waitForWork(std::chrono::milliseconds(20));
    dispatcher.drain();
  }
  return condition();
}

inline backend::HttpTransport::Options httpOptions(const std::string& url) {
  backend::HttpTransport::Options o;
  o.baseUrl = url;
  return o;
}

inline backend::LoginWithCustomIdRequest guestLogin(const std::string& id) {
  backend::LoginWithCustomIdRequest r;
  r.customId = id;
  r.createAccount = true;
  auto& p = r.infoRequestParameters;
  p.getUserAccountInfo = p.getPlayerProfile = p.getUserVirtualCurrency = p.getTitleData = p.getUserData =
      p.getPlayerStatistics = true;
  p.profileConstraints.showDisplayName = p.profileConstraints.showAvatarUrl = true;
  return r;
}

}  // namespace testsupport
