#include "facility/comms_server/vek_server.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"
#include "platform/win32/private_profile.h"
#include "protocol/command_text.h"
#include "protocol/host_command.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

constexpr const char kLimitsSection[] = "Limits";
constexpr const char kVerbInfoWrite[] = "IW";
constexpr const char kVerbNetworkString[] = "NS";

constexpr size_t kShortRangeSize = 6;
constexpr size_t kWideRangeSize = 16;

uint16_t clientKey(WPARAM window) { return static_cast<uint16_t>(window & 0xFFFF); }

// Argument i of a command when it is a number from 1 to the int range.
std::optional<int> positive(const host_command& command, size_t i) {
    const std::optional<long long> value = command.wholeArg(i);
    if (!value || *value < 1 || *value > 0x7FFFFFFF) return std::nullopt;
    return static_cast<int>(*value);
}

template <typename T>
T readLittleEndian(const unsigned char* bytes) {
    T value = 0;
    for (size_t i = sizeof(T); i > 0; --i) value = static_cast<T>(value << 8 | bytes[i - 1]);
    return value;
}

}  // namespace

vek_limits readVekLimits(const std::string& path) {
    const vek_limits defaults;
    const auto read = [&](const char* key, int fallback) {
        return static_cast<int>(GetPrivateProfileInt(kLimitsSection, key, fallback, path.c_str()));
    };
    vek_limits limits;
    limits.maxDatabaseIndex = read("MaxDatabaseIndex", defaults.maxDatabaseIndex);
    limits.databaseCount = read("DatabaseCount", defaults.databaseCount);
    limits.maxDevices = read("MaxDevices", defaults.maxDevices);
    limits.maxSlots = read("MaxSlots", defaults.maxSlots);
    limits.maxSources = read("MaxSources", defaults.maxSources);
    limits.maxStringLength = read("MaxString", defaults.maxStringLength);
    return limits;
}

// One attached client: its window, and two listeners of the facility, one for slots (IR) and
// one for crosspoints (RR), since a revertive alone does not say which of the two changed.
class vek_server::client final {
public:
    client(vek_server& server, HWND window, int mode)
        : m_window(window), m_mode(mode), m_slots(server, *this), m_crosspoints(server, *this) {}

    struct range {
        int first;
        int last;
    };

    class listener final : public facility_listener {
    public:
        listener(vek_server& server, client& owner) : m_server(server), m_owner(owner) {}
        void revertive(int device, int index, int info, const std::string& text) override;
        void databaseChanged(int device, int database, int index, const std::string&) override;

    private:
        vek_server& m_server;
        client& m_owner;
    };

    HWND m_window;
    int m_mode;
    bool m_registered = false;
    bool m_gone = false;
    std::map<int, std::vector<range>> m_ranges;
    listener m_slots;
    listener m_crosspoints;
};

// Counts the calls running in the server; records retired meanwhile go when the last ends, so
// nothing still running holds a freed client.
class vek_server::scope final {
public:
    explicit scope(vek_server& server) : m_server(server) { ++m_server.m_depth; }
    ~scope() {
        if (--m_server.m_depth == 0) m_server.m_retired.clear();
    }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;

private:
    vek_server& m_server;
};

void vek_server::client::listener::revertive(int device, int index, int info,
                                             const std::string& text) {
    if (m_owner.m_gone) return;
    scope running(m_server);
    command_text revertive(this == &m_owner.m_slots ? "IR" : "RR");
    revertive.addNumber(device).addNumber(index);
    if (this == &m_owner.m_slots) {
        revertive.addNumber(0).addQuoted(text);
    } else {
        revertive.addNumber(info);
    }
    m_server.sendText(m_owner, revertive.text());
}

void vek_server::client::listener::databaseChanged(int device, int database, int index,
                                                   const std::string&) {
    if (m_owner.m_gone) return;
    // Both listeners hear it on a router; the slot one, which every range registers, tells the
    // client once.
    if (this != &m_owner.m_slots) return;
    scope running(m_server);
    command_text change("DC");
    change.addNumber(device).addNumber(index).addNumber(database);
    m_server.sendText(m_owner, change.text());
}

vek_server::vek_server(facility& devices, vek_limits limits)
    : m_devices(devices), m_limits(limits) {
    // A second server in the process shares the class the first registered.
    if (registerOwnedWindowClass(kWindowClass,
                                 &ownedWindowProcedure<vek_server, &vek_server::handle>) == 0 &&
        GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        debugLine("vek_server",
                  "cannot register the window class: " + std::to_string(GetLastError()));
        return;
    }
    m_window = createOwnedWindow(kWindowClass, kWindowTitle, nullptr, this);
    if (m_window == nullptr) {
        debugLine("vek_server",
                  "cannot create the server window: " + std::to_string(GetLastError()));
    }
}

vek_server::~vek_server() {
    {
        scope running(*this);
        std::vector<uint16_t> keys;
        for (const auto& [key, record] : m_clients) keys.push_back(key);
        for (const uint16_t key : keys) {
            const auto found = m_clients.find(key);
            if (found == m_clients.end()) continue;
            const HWND window = found->second->m_window;
            retire(key);
            SendMessageA(window, VEKM_SERVER_GONE, 0, 0);
        }
    }
    if (m_window != nullptr) {
        forgetWindowOwner(m_window);
        DestroyWindow(m_window);
        // Fails, harmlessly, while another server of the process still has its window.
        UnregisterClassA(kWindowClass, nullptr);
    }
}

size_t vek_server::clientCount() const { return m_clients.size(); }

LRESULT vek_server::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    scope running(*this);
    switch (message) {
        case WM_COPYDATA:
            return copyData(wParam, lParam);
        case VEKM_FIND_SERVER:
        case VEKM_FIND_SERVER_ALT:
            // wParam is the asking client's window; it records ours while its broadcast runs.
            SendMessageA(reinterpret_cast<HWND>(wParam), VEKM_SERVER_IS,
                         reinterpret_cast<WPARAM>(m_window), 0);
            return 1;
        case VEKM_PING:
            return kPingAnswer;
        case VEKM_CLIENT_STATE:
            if (lParam == kClientStateAttach) {
                attach(wParam, 1);
            } else if (lParam == kClientStateDetach) {
                detach(wParam);
            } else {
                debugLine("vek_server",
                          "client state " + std::to_string(lParam) + " is neither 4 nor 2");
                return 0;
            }
            return 1;
        case VEKM_ATTACH_IF:
            if (lParam != kClientStateAttach) {
                debugLine("vek_server",
                          "attach in mode 2 with " + std::to_string(lParam) + ", not 4");
                return 0;
            }
            attach(wParam, 2);
            return 1;
        case VEKM_REGISTER:
        case VEKM_UNREGISTER:
            if (client* found = findClient(wParam)) {
                found->m_registered = message == VEKM_REGISTER;
                return 1;
            }
            // Detaching sends CLIENT_STATE 2 first, so the unregister of a detached client is
            // expected.
            if (message == VEKM_REGISTER)
                debugLine("vek_server", "register from a client not attached");
            return 0;
        case VEKM_GET_MAX_DB_INDEX:
            return m_limits.maxDatabaseIndex;
        case VEKM_GET_DB_COUNT:
            return m_limits.databaseCount;
        case VEKM_GET_MAX_DEVICES:
            return m_limits.maxDevices;
        case VEKM_GET_MAX_SLOTS:
            return m_limits.maxSlots;
        case VEKM_GET_MAX_SOURCES:
            return m_limits.maxSources;
        case VEKM_GET_MAX_STRING:
            return m_limits.maxStringLength;
        case VEKM_REGISTER_RANGE:
            return registerRange(wParam, lParam, false);
        case VEKM_REGISTER_RANGE_WIDE:
            return registerRange(wParam, lParam, true);
        case VEKM_UNREGISTER_ALL:
            if (client* found = findClient(wParam)) {
                m_devices.removeListener(&found->m_slots);
                m_devices.removeListener(&found->m_crosspoints);
                found->m_ranges.clear();
                return 1;
            }
            debugLine("vek_server", "unregister all from a client not attached");
            return 0;
        case VEKM_POLL_DEVICE:
            pollDevice(static_cast<int>(wParam & 0x7FFFFFFF));
            return 1;
        case VEKM_INFO_WRITE:
            return infoWrite(lParam);
        case VEKM_NETWORK_STRING:
            return networkString(lParam);
        default:
            return DefWindowProcA(m_window, message, wParam, lParam);
    }
}

LRESULT vek_server::copyData(WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data == nullptr) return 0;
    const HWND sender = reinterpret_cast<HWND>(wParam & 0xFFFF);
    const UINT message = static_cast<UINT>((data->dwData >> 16) & 0xFFFF);
    switch (message) {
        // linkReceive delivers the message to this window again; only the requests are let
        // through, so no block can arrive as a message whose lParam this window would trust.
        case VEKM_REPLY:
        case VEKM_FIND_SERVER:
        case VEKM_FIND_SERVER_ALT:
        case VEKM_PING:
        case VEKM_CLIENT_STATE:
        case VEKM_ATTACH_IF:
        case VEKM_REGISTER:
        case VEKM_UNREGISTER:
        case VEKM_GET_MAX_DB_INDEX:
        case VEKM_GET_DB_COUNT:
        case VEKM_GET_MAX_DEVICES:
        case VEKM_GET_MAX_SLOTS:
        case VEKM_GET_MAX_SOURCES:
        case VEKM_GET_MAX_STRING:
        case VEKM_REGISTER_RANGE:
        case VEKM_REGISTER_RANGE_WIDE:
        case VEKM_UNREGISTER_ALL:
        case VEKM_POLL_DEVICE:
        case VEKM_INFO_WRITE:
        case VEKM_NETWORK_STRING:
            linkReceive(m_window, sender, data);
            return 1;
        default:
            debugLine("vek_server", "link message " + std::to_string(message) + " is no request");
            return 0;
    }
}

vek_server::client* vek_server::findClient(WPARAM clientWindow) {
    const auto found = m_clients.find(clientKey(clientWindow));
    return found == m_clients.end() ? nullptr : found->second.get();
}

void vek_server::attach(WPARAM clientWindow, int mode) {
    const HWND window = reinterpret_cast<HWND>(clientWindow);
    if (clientKey(clientWindow) == 0 ||
        clientKey(clientWindow) == clientKey(reinterpret_cast<WPARAM>(m_window)) ||
        !IsWindow(window)) {
        debugLine("vek_server",
                  "attach from " + std::to_string(clientWindow) + ", which is no window");
        return;
    }
    if (client* found = findClient(clientWindow)) {
        found->m_mode = mode;
        // The full handle when this message carried it; the link carries only 16 bits.
        if (clientWindow > 0xFFFF) found->m_window = window;
        return;
    }
    m_clients.emplace(clientKey(clientWindow), std::make_unique<client>(*this, window, mode));
}

void vek_server::detach(WPARAM clientWindow) {
    if (m_clients.count(clientKey(clientWindow)) == 0) {
        debugLine("vek_server", "detach from a client not attached");
        return;
    }
    retire(clientKey(clientWindow));
}

void vek_server::retire(uint16_t key) {
    const auto found = m_clients.find(key);
    if (found == m_clients.end()) return;
    client& gone = *found->second;
    gone.m_gone = true;
    m_devices.removeListener(&gone.m_slots);
    m_devices.removeListener(&gone.m_crosspoints);
    m_retired.push_back(std::move(found->second));
    m_clients.erase(found);
}

const char* vek_server::linkBlock(const char* request, LPARAM block, size_t needed) {
    const void* pointer = reinterpret_cast<const void*>(block);
    const std::optional<size_t> size = linkBlockSize(pointer);
    if (!size) {
        debugLine("vek_server", std::string(request) + " not carried by the link");
        return nullptr;
    }
    if (*size < needed) {
        debugLine("vek_server", std::string(request) + " of " + std::to_string(*size) +
                                    " bytes, not " + std::to_string(needed));
        return nullptr;
    }
    return static_cast<const char*>(pointer);
}

LRESULT vek_server::registerRange(WPARAM clientWindow, LPARAM block, bool wide) {
    const char* request = wide ? "wide range record" : "range record";
    const char* record = linkBlock(request, block, wide ? kWideRangeSize : kShortRangeSize);
    if (record == nullptr) return 0;
    client* owner = findClient(clientWindow);
    if (owner == nullptr) {
        debugLine("vek_server", std::string(request) + " from a client not attached");
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    int64_t device = 0;
    int64_t first = 0;
    int64_t last = 0;
    bool add = false;
    if (wide) {
        device = readLittleEndian<int32_t>(bytes);
        first = readLittleEndian<int32_t>(bytes + 4);
        last = readLittleEndian<int32_t>(bytes + 8);
        const int32_t flag = readLittleEndian<int32_t>(bytes + 12);
        if (flag != 0 && flag != 1) {
            debugLine("vek_server", "wide range record with flag " + std::to_string(flag));
            return 0;
        }
        add = flag == 1;
    } else {
        const uint16_t deviceWord = readLittleEndian<uint16_t>(bytes);
        device = deviceWord & ~kRangeUnflagged;
        add = (deviceWord & kRangeUnflagged) == 0;
        first = readLittleEndian<uint16_t>(bytes + 2);
        last = readLittleEndian<uint16_t>(bytes + 4);
    }
    if (device < 1 || first < 1 || first > last) {
        debugLine("vek_server", std::string(request) + " device " + std::to_string(device) +
                                    " slots " + std::to_string(first) + " to " +
                                    std::to_string(last));
        return 0;
    }
    const int number = static_cast<int>(device);
    if (!m_devices.kind(number)) {
        debugLine("vek_server", std::string(request) + " for device " + std::to_string(device) +
                                    ", which is not there");
        return 0;
    }
    const client::range range{static_cast<int>(first), static_cast<int>(last)};
    std::vector<client::range>& ranges = owner->m_ranges[number];
    if (!add) ranges.clear();
    // The same range again is kept once, so that a poll sends its slots once.
    const bool known = std::any_of(ranges.begin(), ranges.end(), [&](const client::range& held) {
        return held.first == range.first && held.last == range.last;
    });
    if (!known) ranges.push_back(range);
    m_devices.registerSlots(&owner->m_slots, &owner->m_crosspoints, number, range.first, range.last,
                            add);
    return 1;
}

LRESULT vek_server::infoWrite(LPARAM block) {
    const char* text = linkBlock("IW", block, 0);
    if (text == nullptr) return 0;
    // IW {device} '{text}' {index} {workstation}
    const std::optional<host_command> command = parseHostCommand(text);
    const std::optional<int> device = command ? positive(*command, 0) : std::nullopt;
    const std::optional<int> index = command ? positive(*command, 2) : std::nullopt;
    const bool workstation = command && command->wholeArg(3).has_value();
    if (!command || command->verb() != kVerbInfoWrite || command->args().size() != 4 || !device ||
        !index || !workstation) {
        debugLine("vek_server", "not an IW text: \"" + std::string(text) + "\"");
        return 0;
    }
    // An unknown device or slot: the facility says so.
    return m_devices.writeSlot(*device, *index, command->arg(1)) ? 1 : 0;
}

LRESULT vek_server::networkString(LPARAM block) {
    const char* text = linkBlock("NS", block, 0);
    if (text == nullptr) return 0;
    // NS {device} {workstation} '{text}' {from workstation} {window} {value}
    const std::optional<host_command> command = parseHostCommand(text);
    bool good = command && command->verb() == kVerbNetworkString && command->args().size() == 6 &&
                positive(*command, 0) && command->wholeArg(1) && command->wholeArg(3) &&
                command->wholeArg(5, true);
    const std::optional<int64_t> address = good ? command->wholeArg(4) : std::nullopt;
    if (!address || *address > 0xFFFFFFFF) {
        debugLine("vek_server", "not an NS text: \"" + std::string(text) + "\"");
        return 0;
    }
    command_text forwarded(kVerbNetworkString);
    forwarded.addWord(command->arg(0)).addWord(command->arg(1)).addQuoted(command->arg(2));
    forwarded.addWord(command->arg(3)).addWord(command->arg(4)).addWord(command->arg(5));
    const std::string& forward = forwarded.text();
    // It goes to the clients registered on the device it names (the service that answers
    // requests there, the display that waits for the answers) and to the window it names, each
    // once; window 0 addresses every registered client. The clients filter for themselves.
    const int device = *positive(*command, 0);
    std::vector<uint16_t> keys;
    for (const auto& [key, record] : m_clients) {
        const bool named = record->m_registered && (*address == 0 || key == (*address & 0xFFFF));
        const auto ranges = record->m_ranges.find(device);
        const bool onDevice = ranges != record->m_ranges.end() && !ranges->second.empty();
        if (named || onDevice) keys.push_back(key);
    }
    for (const uint16_t key : keys) {
        const auto found = m_clients.find(key);
        if (found != m_clients.end()) sendText(*found->second, forward);
    }
    return 1;
}

void vek_server::pollDevice(int device) {
    // The message does not name its sender, so every client registered on the device hears
    // its ranges there again.
    std::vector<uint16_t> keys;
    for (const auto& [key, record] : m_clients) {
        if (record->m_ranges.count(device) != 0) keys.push_back(key);
    }
    if (keys.empty()) {
        debugLine("vek_server",
                  "poll of device " + std::to_string(device) + ", which no client registered");
        return;
    }
    for (const uint16_t key : keys) {
        const auto found = m_clients.find(key);
        if (found == m_clients.end()) continue;
        client& owner = *found->second;
        const std::vector<client::range> ranges = owner.m_ranges[device];
        for (const client::range& range : ranges) {
            if (owner.m_gone) break;
            m_devices.pollInfo(&owner.m_slots, device, range.first, range.last);
            const std::optional<index_range> crosspoints =
                m_devices.crosspointsOfSlotRange(device, range.first, range.last);
            if (crosspoints && !owner.m_gone) {
                m_devices.pollRouter(&owner.m_crosspoints, device, crosspoints->first,
                                     crosspoints->last);
            }
        }
    }
}

void vek_server::sendText(client& to, const std::string& text) {
    if (to.m_gone) return;
    if (!IsWindow(to.m_window)) {
        debugLine(
            "vek_server",
            "client " + std::to_string(reinterpret_cast<uintptr_t>(to.m_window)) + " has gone");
        retire(clientKey(reinterpret_cast<WPARAM>(to.m_window)));
        return;
    }
    std::string block = text;
    linkSend(m_window, to.m_window, VEKM_REVERTIVE_TEXT_1, 0, block.data(), 0, kLinkText);
}
