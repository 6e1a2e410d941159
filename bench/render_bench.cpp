// Drawing the virtual display's panel: a 40 x 4 display after a write that fills every cell,
// at each scale the driver offers. One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "model/display_model.h"
#include "model/panel_renderer.h"

namespace {

using namespace quorvel::virtual_display;

void BM_RenderFullPanel_40x4(benchmark::State& state) {
  DisplayModel model;
  model.Open(40, 4);
  const std::uint8_t rows[8] = {4, 10, 10, 21, 21, 10, 10, 4};
  model.DefineCustom(1, rows);
  for (int row = 0; row < 4; ++row) {
    std::string text;
    for (int column = 0; column < 40; ++column) {
      text += static_cast<char>(column == 39 ? 8 : 'A' + (row * 40 + column) % 58);
    }
    model.SetCursor(1, row + 1);
    model.Write(text.c_str());
  }
  Settings settings;
  settings.scale = static_cast<int>(state.range(0));
  PanelImage image;
  for (auto _ : state) {
    RenderPanel(model, settings, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["pixels"] = static_cast<double>(image.pixels.size());
}

BENCHMARK(BM_RenderFullPanel_40x4)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
