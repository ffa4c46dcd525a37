#include "backend/client/FetchTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>
#include <pthread.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace backend {

// Requests go to a thread of their own whose worker returns to its event loop between them, so
// the fetches' answers arrive there, never needing the page's main thread (which a scripted run
// may hold while it waits for exactly those answers).
struct FetchTransport::Shared {
  Options options;
  std::mutex mutex;
  std::deque<std::pair<TransportRequest, Done>> waiting;  // sent, not begun
  bool closed = false;
  // Raised at each send and at close; the fetch thread's event loop waits for it to change.
  std::atomic<std::int32_t> signal{0};
};

namespace {

using Done = Transport::Done;
using SharedPtr = std::shared_ptr<FetchTransport::Shared>;

struct InFlight {
  SharedPtr shared;
  Done done;
  std::string body, auth;  // the fetch reads them until it ends
};

void finish(emscripten_fetch_t* fetch) {
  std::unique_ptr<InFlight> flight(static_cast<InFlight*>(fetch->userData));
  auto& o = flight->shared->options;
  TransportReply reply;
  // A status of 0 is no answer: refused, cut by the deadline, or blocked by the browser (CORS).
  if (fetch->status == 0) {
    reply.failure = fetch->readyState == 4 ? "no answer within " + std::to_string(o.deadlineMs) + " ms or refused"
                                           : "no answer from " + o.baseUrl;
  } else if (fetch->numBytes > o.maxAnswerBytes) {
    reply.failure = "the answer is larger than " + std::to_string(o.maxAnswerBytes) + " bytes";
  } else {
    reply.reached = true;
    reply.status = fetch->status;
    reply.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  }
  emscripten_fetch_close(fetch);
  bool closed;
  {
    std::lock_guard lock(flight->shared->mutex);
    closed = flight->shared->closed;
  }
  if (!closed) flight->done(std::move(reply));
}

// On the fetch thread: the fetch answers on the thread that began it.
void begin(const SharedPtr& shared, TransportRequest request, Done done) {
  auto flight = std::make_unique<InFlight>();
  flight->shared = shared;
  flight->done = std::move(done);
  flight->body = std::move(request.body);
  if (!request.ticket.empty()) flight->auth = "Bearer " + request.ticket;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(shared->options.deadlineMs);
  const char* headers[] = {"Content-Type", "application/json", "Authorization", flight->auth.c_str(), nullptr};
  if (flight->auth.empty()) headers[2] = nullptr;
  attr.requestHeaders = headers;
  attr.requestData = flight->body.data();
  attr.requestDataSize = flight->body.size();
  attr.onsuccess = finish;
  attr.onerror = finish;
  attr.userData = flight.release();
  std::string url = shared->options.baseUrl + "/api/v1/" + request.op;
  emscripten_fetch(&attr, url.c_str());  // copies the headers and the address it needs
}

// Arms the fetch thread's event loop: `drain(holder)` runs once `signal` differs from `seen`.
// Atomics.waitAsync wakes it without any other thread's help; where a browser lacks it, the
// loop looks again every 25 ms.
EM_JS(void, fetch_thread_wait, (std::int32_t* signal, std::int32_t seen, void* holder), {
  function again() {
    var next = _memory_fetch_drain(holder);
    if (next >= 0) wait(next);
  }
  function wait(value) {
    if (typeof Atomics.waitAsync !== 'function') { setTimeout(again, 25); return; }
    var r = Atomics.waitAsync(HEAP32, signal >> 2, value);
    if (r.async) r.value.then(again); else setTimeout(again, 0);
  }
  wait(seen);
});

void* fetchThread(void* holder) {
  auto* shared = static_cast<SharedPtr*>(holder)->get();
  fetch_thread_wait(reinterpret_cast<std::int32_t*>(&shared->signal), shared->signal.load(), holder);
  emscripten_exit_with_live_runtime();  // the worker stays, running its event loop
  return nullptr;
}

void raise(FetchTransport::Shared& shared) {
  shared.signal.fetch_add(1);
  emscripten_futex_wake(&shared.signal, INT_MAX);
}

}  // namespace

}  // namespace backend

// On the fetch thread: begins what was sent since the last call. Returns the signal's value
// seen before taking the queue (the next wait's), or -1 once the transport is gone, when the
// thread lets go of the shared state and its loop ends.
extern "C" EMSCRIPTEN_KEEPALIVE std::int32_t memory_fetch_drain(void* holder) {
  using namespace backend;
  auto* own = static_cast<SharedPtr*>(holder);
  auto& shared = *own;
  std::int32_t seen = shared->signal.load();
  std::deque<std::pair<TransportRequest, Transport::Done>> batch;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->closed) {
      delete own;
      return -1;
    }
    batch.swap(shared->waiting);
  }
  for (auto& [request, done] : batch) begin(shared, std::move(request), std::move(done));
  return seen;
}

namespace backend {

FetchTransport::FetchTransport(Options options) : shared_(std::make_shared<Shared>()) {
  while (!options.baseUrl.empty() && options.baseUrl.back() == '/') options.baseUrl.pop_back();
  shared_->options = std::move(options);
  auto holder = std::make_unique<SharedPtr>(shared_);  // the thread's own reference
  pthread_t thread;
  if (pthread_create(&thread, nullptr, fetchThread, holder.get()) == 0) {
    holder.release();
    pthread_detach(thread);
  } else {
    shared_->closed = true;  // every request fails below instead of waiting forever
  }
}

FetchTransport::~FetchTransport() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    shared_->waiting.clear();
  }
  raise(*shared_);
}

void FetchTransport::send(TransportRequest request, Done done) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->closed) {
      shared_->waiting.emplace_back(std::move(request), std::move(done));
      done = nullptr;
    }
  }
  if (done) {
    TransportReply reply;
    reply.failure = "no thread to carry requests";
    reply.connectFailed = true;
    done(std::move(reply));
    return;
  }
  raise(*shared_);
}

std::string FetchTransport::describe() const {
  return shared_->options.baseUrl.empty() ? "this page's origin" : shared_->options.baseUrl;
}

}  // namespace backend
