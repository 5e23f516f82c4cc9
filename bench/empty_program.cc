// The yardstick of the start-up benchmarks: an empty C++ program linked to
// libstdc++ as any C++ program is, doing nothing.
#include <string>

int main(int argc, char** /*argv*/) {
  const std::string nothing(static_cast<std::size_t>(argc - 1), ' ');
  return static_cast<int>(nothing.size());
}
