#include "idle_service.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace quorvel::idle_service {
namespace {

using Callback = std::pair<void (*)(void*), void*>;

std::vector<Callback>& Callbacks() {
  // Never destroyed: a driver may register from its own clean-up while the process ends.
  static auto* callbacks = new std::vector<Callback>;
  return *callbacks;
}

}  // namespace

void ServeIdleCallbacks() {
  std::vector<Callback>& callbacks = Callbacks();
  // By index over the count at the start: a callback may record another, which grows the list.
  const std::size_t count = callbacks.size();
  for (std::size_t n = 0; n < count; ++n) {
    const Callback callback = callbacks[n];
    callback.first(callback.second);
  }
}

}  // namespace quorvel::idle_service

extern "C" void quorvel_host_serve_while_idle(void (*serve)(void*), void* context) {
  if (!serve) return;
  auto& callbacks = quorvel::idle_service::Callbacks();
  const std::pair<void (*)(void*), void*> callback{serve, context};
  if (std::find(callbacks.begin(), callbacks.end(), callback) != callbacks.end()) return;
  callbacks.push_back(callback);
}
