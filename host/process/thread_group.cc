#include "host/process/thread_group.h"

#include <utility>

namespace cloudplane {

bool ThreadGroup::Start(std::function<void()> body, std::string& error) {
  // Room first: a thread started could not be let go of again.
  threads_.reserve(threads_.size() + 1);
  Thread thread;
  if (!thread.Start(std::move(body), kThreadStackBytes, error)) return false;
  threads_.push_back(std::move(thread));
  return true;
}

void ThreadGroup::JoinAll() {
  for (Thread& thread : threads_) thread.Join();
  threads_.clear();
}

}  // namespace cloudplane
