// The component's per-call cost against calling the driver's entry point directly, and the heap
// allocations it makes per call (reported as the "allocs" counter; it should be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using quorvel::TQuorvel;

std::string SinkPath() {
  return quorvel::platform::ProgramFolder() + "benchdrivers/bench_sink.dll";
}

TQuorvel& OpenComponent() {
  static TQuorvel* lcd = [] {
    auto* component = new TQuorvel;
    component->SetDLLName(SinkPath());
    component->SetSizeX(16);
    component->SetSizeY(2);
    if (!component->Init()) std::abort();
    return component;
  }();
  return *lcd;
}

// The same driver bound in a driver host (TQuorvel::SetHostProgram): every call crosses to
// another process.
TQuorvel& OpenThroughHost() {
  static TQuorvel* lcd = [] {
    auto* component = new TQuorvel;
    component->SetHostProgram(quorvel::platform::ProgramFolder() + "quorvel-host");
    component->SetDLLName(SinkPath());
    component->SetSizeX(16);
    component->SetSizeY(2);
    if (!component->Init()) std::abort();
    return component;
  }();
  return *lcd;
}

const std::string kLine = "Quorvel benchmark";  // 17 characters: past small-string storage

void CountAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations - before),
                                                benchmark::Counter::kAvgIterations);
}

void BM_Write_Direct(benchmark::State& state) {
  const auto write = OpenComponent().EntryPoints().Write;
  const long before = g_allocations;
  for (auto _ : state) write(kLine.c_str());
  CountAllocations(state, before);
}

void BM_Write_Component(benchmark::State& state) {
  TQuorvel& lcd = OpenComponent();
  const long before = g_allocations;
  for (auto _ : state) lcd.Write(kLine);
  CountAllocations(state, before);
}

// Alternating places, so that every request reaches the driver on both paths.
void BM_SetPosition_Direct(benchmark::State& state) {
  const auto set_position = OpenComponent().EntryPoints().SetPosition;
  std::int32_t x = 0;
  const long before = g_allocations;
  for (auto _ : state) {
    x ^= 1;
    set_position(x + 1, 1);
  }
  CountAllocations(state, before);
}

void BM_SetPosition_Component(benchmark::State& state) {
  TQuorvel& lcd = OpenComponent();
  std::int32_t x = 0;
  const long before = g_allocations;
  for (auto _ : state) {
    x ^= 1;
    lcd.SetPosition(x, 0);
  }
  CountAllocations(state, before);
}

void BM_WriteAt_Direct(benchmark::State& state) {
  const auto& entries = OpenComponent().EntryPoints();
  const auto set_position = entries.SetPosition;
  const auto write = entries.Write;
  const long before = g_allocations;
  for (auto _ : state) {
    set_position(1, 1);
    write(kLine.c_str());
  }
  CountAllocations(state, before);
}

void BM_WriteAt_Component(benchmark::State& state) {
  TQuorvel& lcd = OpenComponent();
  const long before = g_allocations;
  for (auto _ : state) lcd.WriteAt(0, 0, kLine);  // each write moves the cursor: both calls go
  CountAllocations(state, before);
}

// One entry point called the component's way, without and with the floating-point control state
// read around it (fp_control.h): what that guard adds to every call.
void BM_Write_Unguarded(benchmark::State& state) {
  const auto write = OpenComponent().EntryPoints().Write;
  for (auto _ : state) benchmark::DoNotOptimize(quorvel::detail::CallEntry(write, kLine.c_str()));
}

void BM_Write_FpGuarded(benchmark::State& state) {
  const auto write = OpenComponent().EntryPoints().Write;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorvel::detail::CallEntryGuarded(write, kLine.c_str()));
  }
}

// With an observer attached that does nothing: the price of being watched, timing included.
class IdleObserver final : public quorvel::TCallObserver {
 public:
  void DriverCalled(const quorvel::TDriverCall& call) override { benchmark::DoNotOptimize(call); }
};

void BM_Write_Observed(benchmark::State& state) {
  TQuorvel& lcd = OpenComponent();
  IdleObserver observer;
  lcd.SetCallObserver(&observer);
  const long before = g_allocations;
  for (auto _ : state) lcd.Write(kLine);
  CountAllocations(state, before);
  lcd.SetCallObserver(nullptr);
}

// Through the host: a Write gives nothing back, so it is sent without waiting for the host
// (within a bound of calls ahead); observed, each call waits for its answer, a round trip.
const std::string kLine16 = "Quorvel bench 16";  // the 16 characters of a display's row

void BM_Write_InProcess16(benchmark::State& state) {
  TQuorvel& lcd = OpenComponent();
  for (auto _ : state) lcd.Write(kLine16);
}

void BM_Write_ThroughHost16(benchmark::State& state) {
  TQuorvel& lcd = OpenThroughHost();
  for (auto _ : state) lcd.Write(kLine16);
  lcd.Init();  // waits: the writes sent ahead are all made before the next benchmark
}

void BM_WriteAt_ThroughHost16(benchmark::State& state) {
  TQuorvel& lcd = OpenThroughHost();
  for (auto _ : state) lcd.WriteAt(0, 0, kLine16);
  lcd.Init();
}

void BM_Write_ThroughHostObserved16(benchmark::State& state) {
  TQuorvel& lcd = OpenThroughHost();
  IdleObserver observer;
  lcd.SetCallObserver(&observer);
  for (auto _ : state) lcd.Write(kLine16);
  lcd.SetCallObserver(nullptr);
}

BENCHMARK(BM_Write_Direct);
BENCHMARK(BM_Write_Component);
BENCHMARK(BM_Write_Observed);
BENCHMARK(BM_Write_Unguarded);
BENCHMARK(BM_Write_FpGuarded);
BENCHMARK(BM_SetPosition_Direct);
BENCHMARK(BM_SetPosition_Component);
BENCHMARK(BM_WriteAt_Direct);
BENCHMARK(BM_WriteAt_Component);
BENCHMARK(BM_Write_InProcess16);
BENCHMARK(BM_Write_ThroughHost16);
BENCHMARK(BM_WriteAt_ThroughHost16);
BENCHMARK(BM_Write_ThroughHostObserved16);

}  // namespace

BENCHMARK_MAIN();
