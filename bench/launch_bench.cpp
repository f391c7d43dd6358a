// What a launch spends on its assets before the game is made: taking the stamp of the shipped
// assets (a hash of every file's bytes), against validating them all, which the stamp spares a
// launch whose assets have not changed.
#include <benchmark/benchmark.h>

#include "app/asset_stamp.h"
#include "app/game_app.h"
#include "content/asset_errors.h"
#include "platform/log.h"

namespace {

void BM_TakeAssetStamp(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TakeAssetStamp(TIFFIN_SOURCE_ASSETS));
}
BENCHMARK(BM_TakeAssetStamp)->Unit(benchmark::kMillisecond);

void BM_ValidateAssets(benchmark::State& state) {
    Log::SetConsoleLevel(LogType::Error);
    for (auto _ : state) {
        AssetErrors errors;
        benchmark::DoNotOptimize(ValidateAssets(TIFFIN_SOURCE_ASSETS, errors));
    }
}
BENCHMARK(BM_ValidateAssets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
