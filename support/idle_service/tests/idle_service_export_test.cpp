// A driver finds the service the way the virtual display does, by its name in the process: the
// executable that links the unit exports it, and what the driver registers through the name is
// what the idle loop serves.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "idle_service.h"

namespace quorvel::idle_service {
namespace {

void Count(void* context) {
  ++*static_cast<int*>(context);
}

TEST(IdleServiceExport, ADriverFindsItByNameAndIsServed) {
  using Register = void (*)(void (*)(void*), void*);
  const auto found = reinterpret_cast<Register>(::dlsym(RTLD_DEFAULT, kSymbol));
  ASSERT_NE(found, nullptr) << "the executable does not export " << kSymbol
                            << ": link it with ENABLE_EXPORTS";
  EXPECT_EQ(found, &quorvel_host_serve_while_idle);
  int& calls = *new int(0);  // registered for the process's life
  found(Count, &calls);
  ServeIdleCallbacks();
  ServeIdleCallbacks();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quorvel::idle_service
