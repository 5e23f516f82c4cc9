// Thread: a thread of this process that starts or says why not, and that
// never lets an exception out.
//
// Start(body, stackBytes, error) runs body() on a new thread with a stack of
// its own fixed size (not the process's stack limit, which a thread would
// otherwise take as its size), or returns false with "cannot start threads:
// REASON" in `error` and starts nothing. Join() waits for it and returns
// what ended it: empty when body() returned, else the one-line reason of the
// exception it threw ("out of memory" for std::bad_alloc), which goes no
// further. A Thread still running when it is destroyed is joined.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace cloudplane {

// Enough for any of the program's threads: none keeps a screen or a block on
// its stack.
inline constexpr std::size_t kThreadStackBytes = std::size_t{512} << 10;

class Thread {
 public:
  Thread();
  ~Thread();
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool Start(std::function<void()> body, std::size_t stackBytes, std::string& error);
  bool Started() const { return state_ != nullptr; }
  std::string Join();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace cloudplane
