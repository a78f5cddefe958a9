// The audio listbox loading the 65536 indexes of a device from three name database files of 65536
// entries each (port names, areas and audio legs): the time the files take to read, the time the
// list takes to build from the cache, and what one load costs in host calls and allocations.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "testing/loaded_component.h"
#include "testing/scripted_host.h"
#include "testing/test_system_folder.h"

namespace {

// Every allocation of the process, the component's included, goes through the operators below.
std::atomic<long long> g_allocations{0};

void* countedAllocation(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void* countedAllocation(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return countedAllocation(size, tag);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return countedAllocation(size, tag);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

constexpr int kIndexes = 65536;

// "<index>=<name>" lines under the database's header, for every index.
template <class Name>
std::string databaseFile(int number, Name name) {
    std::string text = "[Database_" + std::to_string(number) + "]\n";
    char line[64];
    for (int index = 1; index <= kIndexes; ++index) {
        std::snprintf(line, sizeof line, "%04d=%s\n", index, name(index).c_str());
        text += line;
    }
    return text;
}

std::string fiveDigits(int index) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", index);
    return digits;
}

// Device 12: port names (one in eight unused) in database 0, areas in 1, legs in 2, and in 3 a
// names database whose ports are all unused.
struct facility {
    facility() {
        const std::string legs[] = {"L", "R", "M", "1", "2", "3", "4", "5", "6", "7", "8"};
        write(0, databaseFile(
                     0, [](int i) { return (i % 8 == 0 ? "N_U_" : "PORT ") + fiveDigits(i); }));
        write(1, databaseFile(1, [](int i) { return "AREA " + std::to_string(i % 20); }));
        write(2, databaseFile(2, [&](int i) { return legs[i % 11]; }));
        write(3, databaseFile(3, [](int i) { return "N_U_" + fiveDigits(i); }));
    }
    void write(int number, const std::string& contents) const {
        folder.write("dev_012.db000" + std::to_string(number), contents);
    }

    test_system_folder folder;
};

const facility& theFacility() {
    static const facility files;
    return files;
}

// A listbox on its own host, with its parameters sent; nothing loaded yet.
struct listbox {
    explicit listbox(int namesDatabase) {
        theFacility();
        host.answerInstance("audio_main", "12 0");
        roster = std::make_unique<loaded_component>(ORVO_SOUND_ROSTER, &host);
        const std::string parameters[] = {"instance=audio_main",
                                          "DB_index=0",
                                          "DB_index_names=" + std::to_string(namesDatabase),
                                          "DB_index_areas=1",
                                          "DB_audio_leg=2",
                                          "Show_Unused_Ports=false",
                                          "Silence_Index=4096"};
        for (const std::string& parameter : parameters) roster->parent(parameter.c_str());
        host.clearCommands();
    }
    // Runs one load and returns its seconds.
    double load() {
        const auto start = std::chrono::steady_clock::now();
        roster->timer(1);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    scripted_host host;
    std::unique_ptr<loaded_component> roster;
};

// The first load reads the three files and builds the list; a second load on the same cache
// only builds it. The time given is the difference: reading the files.
void BM_ParseFiles(benchmark::State& state) {
    for (auto _ : state) {
        listbox fresh(0);
        const double firstLoad = fresh.load();
        fresh.host.clearCommands();
        const double listBuild = fresh.load();
        state.SetIterationTime(firstLoad - listBuild);
    }
    state.counters["entries"] = 3 * kIndexes;
}
BENCHMARK(BM_ParseFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

// A load on a warm cache: the walk over 65536 indexes and the rows it lists, with the host calls
// and allocations of one load.
void buildList(benchmark::State& state, int namesDatabase) {
    listbox warm(namesDatabase);
    warm.load();
    std::size_t hostCalls = 0;
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        warm.host.clearCommands();
        const long long before = g_allocations.load();
        state.ResumeTiming();
        warm.roster->timer(1);
        state.PauseTiming();
        allocations = g_allocations.load() - before;
        hostCalls = warm.host.commands().size();
        state.ResumeTiming();
    }
    state.counters["host_calls"] = static_cast<double>(hostCalls);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["indexes"] = kIndexes;
}

// Seven in eight ports are listed.
void BM_ListBuild(benchmark::State& state) { buildList(state, 0); }
BENCHMARK(BM_ListBuild)->Unit(benchmark::kMillisecond);

// Every port is unused and none is listed: the host calls and allocations left are those of the
// list's fixed commands, none per index.
void BM_ListBuildNothingListed(benchmark::State& state) { buildList(state, 3); }
BENCHMARK(BM_ListBuildNothingListed)->Unit(benchmark::kMillisecond);

}  // namespace
