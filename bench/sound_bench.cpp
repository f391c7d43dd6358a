// What the game's sounds cost at start: the sounds file read, every effect rendered, and the two
// scene tunes rendered (they run beside the window's start-up, off the main thread where there is
// one; in a page without threads they are part of the launch).
#include <benchmark/benchmark.h>

#include "content/asset_errors.h"
#include "content/sound_library.h"

namespace {

constexpr int kRate = 44100;

SoundBank ShippedBank() {
    AssetErrors errors;
    return LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors);
}

void BM_LoadSoundBank(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ShippedBank());
}
BENCHMARK(BM_LoadSoundBank)->Unit(benchmark::kMillisecond);

void BM_RenderEffects(benchmark::State& state) {
    const SoundBank bank = ShippedBank();
    for (auto _ : state)
        for (const auto& [name, sound] : bank.sounds) benchmark::DoNotOptimize(RenderSound(sound, kRate));
}
BENCHMARK(BM_RenderEffects)->Unit(benchmark::kMillisecond);

void BM_RenderTunes(benchmark::State& state) {
    const SoundBank bank = ShippedBank();
    for (auto _ : state)
        for (const auto& [kind, tune] : bank.tunes) benchmark::DoNotOptimize(RenderTune(tune, kRate));
}
BENCHMARK(BM_RenderTunes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
