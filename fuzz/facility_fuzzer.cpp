// Builds the simulated facility on a configuration folder made from the input, then performs the
// input's operations on it with three recording listeners. Input: lines.
//   F <name> <text>                   a file of the folder (instances.xml, dev_NNN.ini, a name
//                                     database file); every F line is written before the facility
//                                     is built, wherever it stands
//   C <device> <source> <dest>        route
//   W <device> <index> <text>         writeSlot
//   M <device> <database> <index> <name>   rename
//   N <device> <database> <index>     name
//   O <device> <database> <name>      indexOf
//   R|I <listener> <device> <first> <last> [+]   registerRouter or registerInfo (+: add)
//   U|V <listener> <device>           unregisterRouter or unregisterInfo
//   P|Q <listener> <device> <first> <last>       pollRouter or pollInfo
//   X <listener>                      removeListener
//   K <listener> <line>               the listener performs line (not K) inside its next call
// In texts and names "\n", "\r" and "\0" stand for a line feed, a carriage return and a zero
// byte, "\\" for a backslash. A file text holding ".." is not written: a device ini could name
// database files outside the folder, where renames write.
//
// Checked: nothing crashes; sizes stay within kMaxSize; route and writeSlot answer true exactly
// for numbers within the device and then read back; polls answer each index within the device's
// counts once, in order, with its current value; every change reaches each listener registered
// for it once and nobody else (until a listener acts inside a call, which reorders what is
// heard); a rename that answers true reads back through name(), indexOf() and a fresh facility on
// the same folder, changing no other entry there; one that answers false changes no file.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "facility/devices/facility.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"

namespace {

// Longer inputs add little but time: a poll over a device without databases answers
// kMaxSize slots.
constexpr std::size_t kMaxSteps = 64;
constexpr int kListenerCount = 3;
// Entries of a renamed database compared with a fresh read, from index 1.
constexpr int kComparedEntries = 1024;

const scratch_folder& folder() {
    static const scratch_folder* created = new scratch_folder;
    return *created;
}

constexpr std::string_view kConfig = "config";

std::string configPath() { return (folder().path() / kConfig).string(); }

// Names of files in the folder: no folder part, no hidden file.
bool isConfigFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    });
}

std::string unescaped(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            const char* replacement = next == 'n'    ? "\n"
                                      : next == 'r'  ? "\r"
                                      : next == '\\' ? "\\"
                                                     : nullptr;
            if (next == '0') {
                result += '\0';
                ++i;
                continue;
            }
            if (replacement != nullptr) {
                result += replacement;
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

// The first word of text and the rest after one blank.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {text, {}};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

int toInt(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Every file of the folder and its bytes.
std::map<std::string, std::string> folderFiles() {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(configPath(), error)) {
        const std::string name = entry.path().filename().string();
        files[name] = folder().read(std::string(kConfig) + "/" + name);
    }
    return files;
}

// What one listener heard, as the facility's calls gave it.
struct heard_call {
    bool isName;  // databaseChanged rather than revertive
    int device;
    int index;
    int info;  // the source of a revertive, the database of a name change
    std::string text;

    bool operator==(const heard_call&) const = default;
};

class fuzz_run;

class recording_listener final : public facility_listener {
public:
    void revertive(int device, int index, int info, const std::string& text) override;
    void databaseChanged(int device, int database, int index, const std::string& text) override;

    fuzz_run* run = nullptr;
    std::vector<heard_call> heard;
    std::optional<std::string> armed;  // a step to perform inside the next call
};

// Which ranges each listener registered for, as the header describes registration: by
// (listener, device), present once registered on the device, even without ranges.
using range_map = std::map<std::pair<int, int>, std::vector<std::pair<int, int>>>;

struct registration_model {
    range_map router;
    range_map info;

    static bool covers(const range_map& ranges, int listener, int device, int index) {
        const auto found = ranges.find({listener, device});
        if (found == ranges.end()) return false;
        return std::any_of(found->second.begin(), found->second.end(), [index](const auto& range) {
            return range.first <= index && index <= range.second;
        });
    }
    bool hearsNames(int listener, int device) const {
        return router.contains({listener, device}) || info.contains({listener, device});
    }
    void forget(int listener) {
        const auto isListeners = [listener](const auto& entry) {
            return entry.first.first == listener;
        };
        std::erase_if(router, isListeners);
        std::erase_if(info, isListeners);
    }
};

class fuzz_run final {
public:
    fuzz_run() : m_devices(std::make_unique<facility>(configPath())) {
        for (recording_listener& listener : m_listeners) listener.run = this;
    }
    ~fuzz_run() { m_devices.reset(); }
    fuzz_run(const fuzz_run&) = delete;
    fuzz_run& operator=(const fuzz_run&) = delete;

    void checkSizes() const {
        for (const instance_entry& entry : m_devices->instances()) {
            const int device = entry.device;
            fuzzCheck(device >= 0 && entry.offset >= 0, "an instance has a negative number");
            for (int database = 0; database < facility::kDatabaseCount; ++database) {
                const int size = m_devices->databaseSize(device, database);
                fuzzCheck(size >= 0 && size <= facility::kMaxSize,
                          "a database size is out of range");
            }
            fuzzCheck(m_devices->destinationCount(device) == m_devices->databaseSize(device, 1),
                      "destinations are not database 1's size");
            const int slots = m_devices->slotCount(device);
            fuzzCheck(slots >= 0 && slots <= facility::kMaxSize, "a slot count is out of range");
            fuzzCheck(device == 0 || slots > 0, "a device of instances.xml has no slots");
        }
    }

    void step(std::string_view line, bool nested) {
        if (line.empty()) return;
        const char op = line.front();
        std::string_view rest = line.substr(std::min<std::size_t>(2, line.size()));
        std::vector<int> numbers;
        const auto take = [&](std::size_t count) {
            while (numbers.size() < count) {
                const auto [word, after] = firstWord(rest);
                numbers.push_back(toInt(word));
                rest = after;
            }
        };
        switch (op) {
            case 'C':
                take(3);
                route(numbers[0], numbers[1], numbers[2]);
                break;
            case 'W':
                take(2);
                writeSlot(numbers[0], numbers[1], unescaped(rest));
                break;
            case 'M':
                take(3);
                rename(numbers[0], numbers[1], numbers[2], unescaped(rest));
                break;
            case 'N':
                take(3);
                name(numbers[0], numbers[1], numbers[2]);
                break;
            case 'O':
                take(2);
                indexOf(numbers[0], numbers[1], unescaped(rest));
                break;
            case 'R':
            case 'I':
                take(4);
                listen(op == 'R', numbers[0], numbers[1], numbers[2], numbers[3], rest == "+");
                break;
            case 'U':
            case 'V':
                take(2);
                unregister(op == 'U', numbers[0], numbers[1]);
                break;
            case 'P':
            case 'Q':
                take(4);
                poll(op == 'P', numbers[0], numbers[1], numbers[2], numbers[3]);
                break;
            case 'X':
                take(1);
                if (const int at = listenerAt(numbers[0]); at >= 0) {
                    m_devices->removeListener(&m_listeners[at]);
                    m_model.forget(at);
                }
                break;
            case 'K': {
                take(1);
                const int at = listenerAt(numbers[0]);
                if (at < 0 || nested || rest.starts_with("K")) break;
                m_listeners[at].armed = std::string(rest);
                // A listener acting inside a call changes what the others hear and when.
                m_modelHolds = false;
                break;
            }
            default:
                break;
        }
    }

    // A call heard by a listener: the numbers must lie within the device.
    void heard(recording_listener& listener, const heard_call& call) {
        const int slots = m_devices->slotCount(call.device);
        if (call.isName) {
            const int size = m_devices->databaseSize(call.device, call.info);
            fuzzCheck(call.index >= 1 && call.index <= size,
                      "a name change of an index outside its database");
        } else {
            fuzzCheck(call.index >= 1 && call.index <= slots,
                      "a revertive of an index outside its device");
        }
        listener.heard.push_back(call);
        if (listener.armed) {
            const std::string line = std::move(*listener.armed);
            listener.armed.reset();
            step(line, true);
        }
    }

private:
    static int listenerAt(int number) {
        return number >= 0 && number < kListenerCount ? number : -1;
    }

    bool isKnown(int device) const { return m_devices->slotCount(device) > 0; }

    void clearHeard() {
        for (recording_listener& listener : m_listeners) listener.heard.clear();
    }

    // Each listener for which hears holds heard call exactly once, the others nothing.
    template <typename hears_t>
    void expectHeard(const heard_call& call, hears_t hears, const std::string& what) {
        if (!m_modelHolds) return;
        for (int at = 0; at < kListenerCount; ++at) {
            const std::vector<heard_call>& got = m_listeners[at].heard;
            const bool expected = hears(at);
            if (expected && !(got.size() == 1 && got.front() == call)) {
                fuzzFailure("listener " + std::to_string(at) + " did not hear " + what +
                            " once: it heard " + std::to_string(got.size()) + " call(s)");
            }
            if (!expected && !got.empty()) {
                fuzzFailure("listener " + std::to_string(at) + " heard " + what +
                            " without being registered for it");
            }
        }
    }

    void expectNothingHeard(const std::string& what) {
        if (!m_modelHolds) return;
        for (int at = 0; at < kListenerCount; ++at) {
            if (!m_listeners[at].heard.empty()) {
                fuzzFailure("listener " + std::to_string(at) + " heard a refused " + what);
            }
        }
    }

    std::string crosspointText(int device, int source) const {
        if (source < 1) return "";
        return m_devices->name(device, 0, source).value_or("");
    }

    void route(int device, int source, int destination) {
        const std::string what = "route " + std::to_string(device) + " " + std::to_string(source) +
                                 " " + std::to_string(destination);
        const bool valid = isKnown(device) && destination >= 1 &&
                           destination <= m_devices->destinationCount(device) && source >= 0 &&
                           source <= m_devices->databaseSize(device, 0);
        const int before = m_devices->routedSource(device, destination);
        clearHeard();
        const bool routed = m_devices->route(device, source, destination);
        if (routed != valid) {
            fuzzFailure("the answer of " + what + " is not what its numbers give");
        }
        if (!m_modelHolds) return;
        if (!routed) {
            fuzzCheck(m_devices->routedSource(device, destination) == before,
                      "a refused route changed the crosspoint");
            expectNothingHeard(what);
            return;
        }
        fuzzCheck(m_devices->routedSource(device, destination) == source,
                  "a route does not read back");
        expectHeard(
            {false, device, destination, source, crosspointText(device, source)},
            [&](int at) {
                return registration_model::covers(m_model.router, at, device, destination);
            },
            what);
    }

    void writeSlot(int device, int index, const std::string& text) {
        const std::string what =
            "writeSlot " + std::to_string(device) + " " + std::to_string(index);
        const bool valid = isKnown(device) && index >= 1 && index <= m_devices->slotCount(device);
        clearHeard();
        const bool written = m_devices->writeSlot(device, index, text);
        if (written != valid) {
            fuzzFailure("the answer of " + what + " is not what its numbers give");
        }
        if (!m_modelHolds) return;
        if (!written) {
            expectNothingHeard(what);
            return;
        }
        fuzzCheck(m_devices->slot(device, index) == text, "a slot does not read back");
        expectHeard(
            {false, device, index, 0, text},
            [&](int at) { return registration_model::covers(m_model.info, at, device, index); },
            what);
    }

    // The entries 1 to kComparedEntries of database as a facility on the folder reads them.
    static std::vector<std::optional<std::string>> entriesOf(const facility& devices, int device,
                                                             int database) {
        const int last = std::min(devices.databaseSize(device, database), kComparedEntries);
        std::vector<std::optional<std::string>> entries;
        for (int index = 1; index <= last; ++index) {
            entries.push_back(devices.name(device, database, index));
        }
        return entries;
    }

    void rename(int device, int database, int index, const std::string& name) {
        const std::string what = "rename " + std::to_string(device) + " " +
                                 std::to_string(database) + " " + std::to_string(index) + " \"" +
                                 printable(name) + "\"";
        const std::optional<std::string> before = m_devices->name(device, database, index);
        const std::map<std::string, std::string> filesBefore = folderFiles();
        const std::vector<std::optional<std::string>> entriesBefore =
            entriesOf(facility(configPath()), device, database);
        clearHeard();
        const bool renamed = m_devices->rename(device, database, index, name);
        if (!renamed) {
            if (folderFiles() != filesBefore) fuzzFailure("a refused " + what + " changed a file");
            fuzzCheck(m_devices->name(device, database, index) == before,
                      "a refused rename changed the name");
            expectNothingHeard(what);
            return;
        }
        fuzzCheck(index >= 1 && index <= m_devices->databaseSize(device, database),
                  "a rename of an index outside its database answered true");
        if (m_devices->name(device, database, index) != name) {
            fuzzFailure("a rename does not read back through name(): " + what);
        }
        const int found = m_devices->indexOf(device, database, name);
        if (found < 1 || found > index || m_devices->name(device, database, found) != name) {
            fuzzFailure("indexOf does not find a renamed entry: " + what + " gives " +
                        std::to_string(found));
        }
        const facility fresh(configPath());
        const std::optional<std::string> reread = fresh.name(device, database, index);
        if (reread != name) {
            fuzzFailure("a rename reads back from the files as " +
                        (reread ? "\"" + printable(*reread) + "\"" : std::string("no name")) +
                        ": " + what);
        }
        std::vector<std::optional<std::string>> expected = entriesBefore;
        if (index <= kComparedEntries) expected[static_cast<std::size_t>(index - 1)] = name;
        if (entriesOf(fresh, device, database) != expected) {
            fuzzFailure("a rename changed another entry of the files: " + what);
        }
        expectHeard(
            {true, device, index, database, name},
            [&](int at) { return m_model.hearsNames(at, device); }, what);
    }

    void name(int device, int database, int index) {
        const std::optional<std::string> found = m_devices->name(device, database, index);
        if (found && !(index >= 1 && index <= m_devices->databaseSize(device, database))) {
            fuzzFailure("name() gives a name for an index outside its database");
        }
    }

    void indexOf(int device, int database, const std::string& name) {
        const int found = m_devices->indexOf(device, database, name);
        if (found == 0) return;
        fuzzCheck(found >= 1 && found <= m_devices->databaseSize(device, database),
                  "indexOf gives an index outside its database");
        fuzzCheck(m_devices->name(device, database, found) == name,
                  "indexOf gives an index of another name");
    }

    void listen(bool router, int at, int device, int first, int last, bool add) {
        at = listenerAt(at);
        if (at < 0) return;
        if (router) {
            m_devices->registerRouter(&m_listeners[at], device, first, last, add);
        } else {
            m_devices->registerInfo(&m_listeners[at], device, first, last, add);
        }
        if (!isKnown(device)) return;
        auto& ranges = (router ? m_model.router : m_model.info)[{at, device}];
        if (!add) ranges.clear();
        const int count =
            router ? m_devices->destinationCount(device) : m_devices->slotCount(device);
        const int from = std::max(first, 1);
        const int to = std::min(last, count);
        if (from <= to) ranges.emplace_back(from, to);
    }

    void unregister(bool router, int at, int device) {
        at = listenerAt(at);
        if (at < 0) return;
        if (router) {
            m_devices->unregisterRouter(&m_listeners[at], device);
            m_model.router.erase({at, device});
        } else {
            m_devices->unregisterInfo(&m_listeners[at], device);
            m_model.info.erase({at, device});
        }
    }

    void poll(bool router, int at, int device, int first, int last) {
        at = listenerAt(at);
        if (at < 0) return;
        clearHeard();
        recording_listener& listener = m_listeners[at];
        if (router) {
            m_devices->pollRouter(&listener, device, first, last);
        } else {
            m_devices->pollInfo(&listener, device, first, last);
        }
        if (!m_modelHolds) return;
        const int count =
            router ? m_devices->destinationCount(device) : m_devices->slotCount(device);
        const int from = std::max(first, 1);
        const int to = std::min(last, count);
        const std::size_t expected = from <= to ? static_cast<std::size_t>(to - from + 1) : 0;
        if (listener.heard.size() != expected) {
            fuzzFailure("a poll of " + std::to_string(first) + " to " + std::to_string(last) +
                        " on device " + std::to_string(device) + " answered " +
                        std::to_string(listener.heard.size()) + " indexes, not " +
                        std::to_string(expected));
        }
        for (std::size_t i = 0; i < expected; ++i) {
            const int index = from + static_cast<int>(i);
            const int source = router ? m_devices->routedSource(device, index) : 0;
            const heard_call call{
                false, device, index, source,
                router ? crosspointText(device, source) : m_devices->slot(device, index)};
            if (!(listener.heard[i] == call)) {
                fuzzFailure("a poll does not answer index " + std::to_string(index) +
                            " in order with its value");
            }
        }
        for (int other = 0; other < kListenerCount; ++other) {
            fuzzCheck(other == at || m_listeners[other].heard.empty(),
                      "a poll reached another listener");
        }
    }

    // Declared before the facility, which keeps pointers to them, so they go after it.
    std::array<recording_listener, kListenerCount> m_listeners;
    std::unique_ptr<facility> m_devices;
    registration_model m_model;
    bool m_modelHolds = true;
};

void recording_listener::revertive(int device, int index, int info, const std::string& text) {
    run->heard(*this, {false, device, index, info, text});
}

void recording_listener::databaseChanged(int device, int database, int index,
                                         const std::string& text) {
    run->heard(*this, {true, device, index, database, text});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = inputText(data, size);
    std::vector<std::string_view> steps;
    std::error_code ignored;
    std::filesystem::remove_all(folder().path() / kConfig, ignored);
    std::filesystem::create_directories(folder().path() / kConfig, ignored);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.starts_with("F ")) {
            const auto [name, text] = firstWord(line.substr(2));
            const std::string contents = unescaped(text);
            if (isConfigFileName(name) && contents.find("..") == std::string::npos) {
                folder().write(std::string(kConfig) + "/" + std::string(name), contents);
            }
        } else if (steps.size() < kMaxSteps) {
            steps.push_back(line);
        }
    }

    fuzz_run run;
    run.checkSizes();
    for (const std::string_view step : steps) run.step(step, false);
    return 0;
}
