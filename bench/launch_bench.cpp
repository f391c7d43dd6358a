// What a launch spends on its assets before the game is made: taking the stamp of the shipped
// assets (a hash of every file's bytes), against validating them all, which the stamp spares a
// launch whose assets have not changed; and reading the food catalogue from its file, against
// taking it up from the copy a launch keeps for the next.
#include <benchmark/benchmark.h>

#include "app/asset_stamp.h"
#include "app/game_app.h"
#include "content/asset_errors.h"
#include "content/food_catalogue.h"
#include "content/kept_bytes.h"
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

void BM_ReadFoodCatalogueFromItsFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadFoodCatalogue(TIFFIN_SOURCE_ASSETS));
}
BENCHMARK(BM_ReadFoodCatalogueFromItsFile)->Unit(benchmark::kMillisecond);

void BM_TakeUpKeptFoodCatalogue(benchmark::State& state) {
    KeptWriter out("bench", "stamp");
    SaveFoodCatalogue(LoadFoodCatalogue(TIFFIN_SOURCE_ASSETS), out);
    const std::string kept = std::move(out).Finish();
    for (auto _ : state) {
        std::optional<KeptReader> in = KeptReader::Open(kept, "bench", "stamp");
        benchmark::DoNotOptimize(RestoreFoodCatalogue(*in));
    }
}
BENCHMARK(BM_TakeUpKeptFoodCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
