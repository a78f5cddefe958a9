// The audio listbox loading the 65536 indexes of a device from three name database files of 65536
// entries each (port names, areas and audio legs): the time the files take to read, the time the
// list takes to build from the cache, and what one load costs in host calls and allocations.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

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

// A host that does only what the listbox needs of one: it answers the instance, reads every
// command text and counts the commands and the rows they add. Nothing it does allocates, so the
// allocations a load shows are the component's and the framework's own.
class counting_host final : public orvo_host {
public:
    intptr_t execute(const char* text, int code) override {
        if (code != kExecutePerform || text == nullptr) return 0;  // the answer is not ours to free
        ++m_commands;
        const std::string_view command(text);
        m_bytes += command.size();
        if (command.starts_with(kRowPrefix)) ++m_rows;
        if (command == "SD 'audio_main'") return reinterpret_cast<intptr_t>("12 0");
        return 0;
    }
    void clearCommands() { m_commands = m_rows = m_bytes = 0; }
    std::size_t commandCount() const { return m_commands; }
    std::size_t rowCount() const { return m_rows; }

    static constexpr std::string_view kRowPrefix = "TP 'add=";

private:
    std::size_t m_commands = 0;
    std::size_t m_rows = 0;
    std::size_t m_bytes = 0;
};

void prepare(counting_host&) {}
void prepare(scripted_host& host) { host.answerInstance("audio_main", "12 0"); }

std::size_t commandCount(const counting_host& host) { return host.commandCount(); }
std::size_t commandCount(const scripted_host& host) { return host.commands().size(); }

std::size_t rowCount(const counting_host& host) { return host.rowCount(); }
std::size_t rowCount(const scripted_host& host) {
    std::size_t rows = 0;
    for (const std::string& command : host.commands()) {
        if (command.starts_with(counting_host::kRowPrefix)) ++rows;
    }
    return rows;
}

// A listbox on its own host, with its parameters sent; nothing loaded yet.
template <class Host>
struct listbox {
    explicit listbox(int namesDatabase) {
        theFacility();
        prepare(host);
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

    Host host;
    std::unique_ptr<loaded_component> roster;
};

// The first load reads the three files and builds the list; a second load on the same cache
// only builds it. The time given is the difference: reading the files.
void BM_ParseFiles(benchmark::State& state) {
    for (auto _ : state) {
        listbox<counting_host> fresh(0);
        const double firstLoad = fresh.load();
        fresh.host.clearCommands();
        const double listBuild = fresh.load();
        state.SetIterationTime(firstLoad - listBuild);
    }
    state.counters["entries"] = 3 * kIndexes;
}
BENCHMARK(BM_ParseFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

// A load on a warm cache: the walk over 65536 indexes and the rows it lists, with the host calls,
// rows and allocations of one load. Every load also sends the list's fixed commands (host_calls
// less rows), with the few allocations they need; allocations_per_row includes those.
template <class Host>
void buildList(benchmark::State& state, int namesDatabase) {
    listbox<Host> warm(namesDatabase);
    warm.load();
    std::size_t hostCalls = 0;
    std::size_t rows = 0;
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        warm.host.clearCommands();
        const long long before = g_allocations.load();
        state.ResumeTiming();
        warm.roster->timer(1);
        state.PauseTiming();
        allocations = g_allocations.load() - before;
        hostCalls = commandCount(warm.host);
        rows = rowCount(warm.host);
        state.ResumeTiming();
    }
    state.counters["host_calls"] = static_cast<double>(hostCalls);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["allocations_per_row"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(rows, 1));
    state.counters["indexes"] = kIndexes;
}

// Seven in eight ports are listed.
void BM_ListBuild(benchmark::State& state) { buildList<counting_host>(state, 0); }
BENCHMARK(BM_ListBuild)->Unit(benchmark::kMillisecond);

// Every port is unused and none is listed but the silence row: the host calls and allocations
// left are those of the list's fixed commands, none for an index.
void BM_ListBuildNothingListed(benchmark::State& state) {
    buildList<counting_host>(state, 3);
    state.counters.erase("allocations_per_row");  // one row: the figure would be the fixed ones
}
BENCHMARK(BM_ListBuildNothingListed)->Unit(benchmark::kMillisecond);

// BM_ListBuild on the scripted test host, which parses and logs every command with several
// allocations of its own: the test host's cost added to the component's, for comparison only.
void BM_ListBuildOnTestHost(benchmark::State& state) { buildList<scripted_host>(state, 0); }
BENCHMARK(BM_ListBuildOnTestHost)->Unit(benchmark::kMillisecond);

}  // namespace
