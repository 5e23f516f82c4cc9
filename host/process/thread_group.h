// ThreadGroup: the native threads a ThreadStarter (remaster/thread_starter.h)
// hands out, each a Thread (thread.h) with a stack of kThreadStackBytes.
//
// Start() says "cannot start threads: ..." when the system refuses one;
// JoinAll() waits for all of them (and so does the destructor). What a
// thread threw is kept by its Thread and goes no further.
//
//   workers.Start(threads, std::make_unique<ThreadGroup>(), error);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/process/thread.h"
#include "remaster/thread_starter.h"

namespace cloudplane {

class ThreadGroup final : public ThreadStarter {
 public:
  bool Start(std::function<void()> body, std::string& error) override;
  void JoinAll() override;

 private:
  std::vector<Thread> threads_;
};

}  // namespace cloudplane
