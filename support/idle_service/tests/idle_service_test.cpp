// Drivers register what serves their windows, the idle host calls each of them, every time, in
// the order they came. Registrations last for the process (a driver is never unloaded): each test
// registers contexts of its own that live as long, and counts from where it starts.
#include "idle_service.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::idle_service {
namespace {

// A context as long-lived as its registration: reachable from the service's list ever after.
template <typename T, typename... Arguments>
T& Lasting(Arguments&&... arguments) {
  return *new T{std::forward<Arguments>(arguments)...};
}

// What a driver's serve function saw: the calls made, by name, into one shared record.
struct Served {
  std::string name;
  std::vector<std::string>* record;
  int calls = 0;
};

void Serve(void* context) {
  auto* served = static_cast<Served*>(context);
  ++served->calls;
  served->record->push_back(served->name);
}

void ServeOther(void* context) {
  auto* served = static_cast<Served*>(context);
  served->calls += 100;
  served->record->push_back(served->name + " (other)");
}

TEST(IdleService, EachDriverIsServedEveryTimeInTheOrderItCame) {
  auto& record = Lasting<std::vector<std::string>>();
  auto& first = Lasting<Served>("first", &record);
  auto& second = Lasting<Served>("second", &record);
  quorvel_host_serve_while_idle(Serve, &first);
  quorvel_host_serve_while_idle(Serve, &second);
  // One function with another context, and another function with a context already given, are
  // drivers of their own.
  quorvel_host_serve_while_idle(ServeOther, &first);
  ServeIdleCallbacks();
  ServeIdleCallbacks();
  EXPECT_EQ(record, (std::vector<std::string>{"first", "second", "first (other)", "first", "second",
                                              "first (other)"}));
  EXPECT_EQ(first.calls, 202);
  EXPECT_EQ(second.calls, 2);
}

TEST(IdleService, ADriverRegisteringAgainIsServedOnce) {
  // A driver registers on each Init that makes its window; it must not be served twice as often.
  auto& record = Lasting<std::vector<std::string>>();
  auto& driver = Lasting<Served>("driver", &record);
  for (int init = 0; init < 3; ++init) quorvel_host_serve_while_idle(Serve, &driver);
  ServeIdleCallbacks();
  EXPECT_EQ(driver.calls, 1);
}

TEST(IdleService, NothingWithoutAFunction) {
  auto& record = Lasting<std::vector<std::string>>();
  auto& driver = Lasting<Served>("driver", &record);
  quorvel_host_serve_while_idle(nullptr, &driver);  // would be called, and crash, if kept
  quorvel_host_serve_while_idle(Serve, &driver);
  ServeIdleCallbacks();
  EXPECT_EQ(driver.calls, 1);
}

// A driver whose serving binds another driver (one that registers in turn) while the list is
// being walked.
struct Registering {
  Served* later;
  int calls = 0;
};

void RegisterLater(void* context) {
  auto* registering = static_cast<Registering*>(context);
  ++registering->calls;
  quorvel_host_serve_while_idle(Serve, registering->later);
}

TEST(IdleService, OneRegisteredWhileServingIsServedFromTheNextTime) {
  auto& record = Lasting<std::vector<std::string>>();
  auto& later = Lasting<Served>("later", &record);
  auto& registering = Lasting<Registering>(&later);
  quorvel_host_serve_while_idle(RegisterLater, &registering);
  ServeIdleCallbacks();
  EXPECT_EQ(registering.calls, 1);
  EXPECT_EQ(later.calls, 0);
  ServeIdleCallbacks();
  EXPECT_EQ(registering.calls, 2);
  EXPECT_EQ(later.calls, 1);
}

}  // namespace
}  // namespace quorvel::idle_service
