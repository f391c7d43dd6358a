// Raising an event with 1, 8 and 64 listeners: ours against boost::signals2 and libsigc++.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <sigc++/sigc++.h>
#include <boost/signals2.hpp>

#include "platform/event.h"

namespace {

// The three benchmarks do the same work: connect N listeners, raise an increasing value once per
// iteration, and let each listener add it to its own sum. Reading one sum afterwards keeps the
// additions observable. Each vector gets its full size before addresses are taken, so they stay
// valid.
struct Listener : sigc::trackable {
    int sum = 0;
    void OnValue(int v) { sum += v; }
};

void BM_EventRaise(benchmark::State& state) {
    // Being static, the event survives between calls of this function, so the listeners must be
    // unsubscribed before their vector is destroyed.
    static Event<int> event{"Bench.s_Value_event"};
    std::vector<Listener> listeners(static_cast<size_t>(state.range(0)));
    for (Listener& l : listeners) event.Subscribe<&Listener::OnValue>(&l);
    int v = 0;
    for (auto _ : state) event.Raise(++v);
    for (Listener& l : listeners) event.Unsubscribe<&Listener::OnValue>(&l);
    benchmark::DoNotOptimize(listeners.front().sum);
    // One item is one listener call: 1000 raises to 64 listeners count as 64000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Signals2Raise(benchmark::State& state) {
    boost::signals2::signal<void(int)> signal;
    std::vector<Listener> listeners(static_cast<size_t>(state.range(0)));
    for (Listener& l : listeners) signal.connect([&l](int v) { l.OnValue(v); });
    int v = 0;
    for (auto _ : state) signal(++v);
    benchmark::DoNotOptimize(listeners.front().sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SigcRaise(benchmark::State& state) {
    sigc::signal<void(int)> signal;
    std::vector<Listener> listeners(static_cast<size_t>(state.range(0)));
    for (Listener& l : listeners) signal.connect(sigc::mem_fun(l, &Listener::OnValue));
    int v = 0;
    for (auto _ : state) signal.emit(++v);
    benchmark::DoNotOptimize(listeners.front().sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_EventRaise)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_Signals2Raise)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_SigcRaise)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK_MAIN();
