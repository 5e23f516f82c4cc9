// ThreadStarter: the threads a platform lends the remastered view.
//
// remaster/ starts no thread of its own: RemasterWorkers asks the
// ThreadStarter its host hands it (the native host's ThreadGroup, which
// gives each thread its own stack size and says "cannot start threads: ..."
// when the system refuses one). Start(body, error) runs body() on one more
// thread, or returns false with the reason in `error` and starts nothing;
// JoinAll() waits for every thread started so far. A body never throws.
#pragma once

#include <functional>
#include <string>

namespace cloudplane {

class ThreadStarter {
 public:
  ThreadStarter() = default;
  virtual ~ThreadStarter() = default;
  ThreadStarter(const ThreadStarter&) = delete;
  ThreadStarter& operator=(const ThreadStarter&) = delete;

  virtual bool Start(std::function<void()> body, std::string& error) = 0;
  virtual void JoinAll() = 0;
};

}  // namespace cloudplane
