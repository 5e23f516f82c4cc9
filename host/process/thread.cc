/*
 * Runs a body on a pthread and carries the text of an escaped exception back through a
 * heap-allocated State. The new thread holds a raw pointer to that State, so it must stay at one
 * address and outlive the thread; moving a Thread moves just the owning pointer. A non-null state_
 * means a thread not yet joined, so Start, Join, move assignment and the destructor join it before
 * the State goes.
 */
#include "host/process/thread.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

// mingw-w64's winpthreads, under the Windows build, names no minimum.
#if !defined(PTHREAD_STACK_MIN)
#define PTHREAD_STACK_MIN 16384
#endif

namespace cloudplane {

struct Thread::State {
  std::function<void()> body;
  pthread_t handle{};
  char failure[200] = {};  // written by the thread, read after the join
};

namespace {

extern "C" void* RunThread(void* argument) {
  auto* state = static_cast<Thread::State*>(argument);
  try {
    state->body();
  } catch (const std::bad_alloc&) {
    std::snprintf(state->failure, sizeof state->failure, "out of memory");
  } catch (const std::exception& error) {
    // A message longer than 199 bytes is cut, and still ends in a zero.
    std::snprintf(state->failure, sizeof state->failure, "%s", error.what());
  } catch (...) {
    std::snprintf(state->failure, sizeof state->failure, "a thread failed");
  }
  return nullptr;
}

}  // namespace

Thread::Thread() = default;

Thread::~Thread() {
  if (state_) pthread_join(state_->handle, nullptr);
}

Thread::Thread(Thread&& other) noexcept : state_(std::move(other.state_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (state_) pthread_join(state_->handle, nullptr);
    state_ = std::move(other.state_);
  }
  return *this;
}

bool Thread::Start(std::function<void()> body, std::size_t stackBytes, std::string& error) {
  if (state_) pthread_join(state_->handle, nullptr);
  state_.reset();
  auto state = std::make_unique<State>();
  state->body = std::move(body);
  pthread_attr_t attributes;
  int result = pthread_attr_init(&attributes);
  if (result == 0) {
    // pthread_attr_setstacksize refuses a size below the minimum, so a smaller request is raised
    // to it.
    result = pthread_attr_setstacksize(&attributes, std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
    if (result == 0) result = pthread_create(&state->handle, &attributes, RunThread, state.get());
    pthread_attr_destroy(&attributes);
  }
  if (result != 0) {
    error = "cannot start threads: " + std::string(std::strerror(result));
    return false;
  }
  // Kept only once the thread exists: after a failure state_ stays null, and a later Join() has
  // nothing to wait for.
  state_ = std::move(state);
  return true;
}

std::string Thread::Join() {
  if (!state_) return {};
  pthread_join(state_->handle, nullptr);
  // Copied out before reset() frees the buffer.
  std::string failure = state_->failure;
  state_.reset();
  return failure;
}

}  // namespace cloudplane
