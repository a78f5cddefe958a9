#include "facility/drivers/driver_window.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "facility/drivers/driver_window_names.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"
#include "protocol/command_text.h"
#include "protocol/driver_messages.h"
#include "protocol/host_command.h"
#include "protocol/orvo_keywords.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

// Posted to itself after a detach: by then the detaching client's window has usually gone.
constexpr UINT kPruneClients = WM_USER + 0x0AA5;
constexpr WPARAM kSlotIndexMask = 0x7FFF;
constexpr int kMaxWord = 0xFFFF;

uint16_t windowKey(WPARAM window) { return static_cast<uint16_t>(window & 0xFFFF); }

// Argument i of a command when it is a whole number from 0 to the int range.
std::optional<int> wholeNumber(const host_command& command, size_t i) {
    const std::optional<long long> value = command.wholeArg(i);
    if (!value || *value > 0x7FFFFFFF) return std::nullopt;
    return static_cast<int>(*value);
}

std::string describe(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

driver_window::driver_window(facility& devices, driver_kind kind, int device, int workstation,
                             driver_limits limits)
    : m_devices(devices),
      m_kind(kind),
      m_device(device),
      m_workstation(workstation),
      m_limits(limits) {
    const bool router = kind == driver_kind::router;
    const char* className = router ? kRouterDriverWindowClass : kInfodriverWindowClass;
    // The drivers of a process share the class the first one registered.
    if (registerOwnedWindowClass(
            className, &ownedWindowProcedure<driver_window, &driver_window::handle>) == 0 &&
        GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        debugLine("driver_window",
                  "cannot register the window class: " + std::to_string(GetLastError()));
        return;
    }
    const std::string title =
        router ? routerDriverWindowTitle(device) : infodriverWindowTitle(device);
    m_window = createOwnedWindow(className, title.c_str(), nullptr, this);
    if (m_window == nullptr) {
        debugLine("driver_window", "cannot create the window of device " + std::to_string(device) +
                                       ": " + std::to_string(GetLastError()));
        return;
    }
    if (router) {
        m_devices.registerRouter(this, device, 1, m_devices.destinationCount(device), false);
    } else {
        m_devices.registerInfo(this, device, 1, m_devices.slotCount(device), false);
    }
}

driver_window::~driver_window() {
    std::vector<HWND> told;
    for (const auto& [key, window] : m_clients) told.push_back(window);
    if (m_controller != nullptr) told.push_back(m_controller);
    m_clients.clear();
    releaseController();
    m_devices.removeListener(this);
    if (m_window == nullptr) return;
    for (const HWND window : told) SendMessageA(window, VEKM_SERVER_GONE, 0, 0);
    forgetWindowOwner(m_window);
    DestroyWindow(m_window);
    // Fails, harmlessly, while another driver of the process still has its window.
    UnregisterClassA(
        m_kind == driver_kind::router ? kRouterDriverWindowClass : kInfodriverWindowClass, nullptr);
}

void driver_window::setRedundancy(int state) {
    if (state != kRedundancyRxOnly && state != kRedundancyTxRx) return;
    if (state == m_redundancy) return;
    m_redundancy = state;
    tellEveryone(state == kRedundancyTxRx ? DRVM_GO_TXRX : DRVM_GO_RXONLY);
}

LRESULT driver_window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool info = m_kind == driver_kind::infodriver;
    // Attachments name the device; a broadcast reaches every driver, and only one is asked.
    const bool ownDevice = lParam == m_device;
    switch (message) {
        case WM_COPYDATA:
            return copyData(wParam, lParam);
        case DRVM_ATTACH:
        case DRVM_ATTACH_IF:
            return info && ownDevice ? attachClient(wParam) : 0;
        case DRVM_DETACH:
            if (!info || !ownDevice) return 0;
            PostMessageA(m_window, kPruneClients, 0, 0);
            return 1;
        case kPruneClients:
            pruneClients();
            return 0;
        case XCM_ATTACH:
        case XCM_ATTACH_IF:
            return ownDevice ? attachController(wParam) : 0;
        case XCM_DETACH:
            if (!ownDevice || m_controller == nullptr) return 0;
            releaseController();
            return 1;
        case DRVM_GET_REDUNDANCY:
            return m_redundancy;
        case VEKM_GET_MAX_DEVICES:
            return m_limits.maxDevices;
        case VEKM_GET_MAX_SLOTS:
            return m_limits.maxSlots;
        case VEKM_GET_MAX_SOURCES:
            return m_limits.maxSources;
        case VEKM_GET_DB_COUNT:
            return m_limits.databaseCount;
        case DRVM_WRITE_SLOT:
            return writeSlot(wParam, lParam);
        case DRVM_READ_SLOT:
            return readSlot(wParam, lParam, kSlotBlockBytes, "slot read");
        case XCM_READ_SLOT:
            return readSlot(wParam, lParam, kControlReadBytes, "controller read");
        case XCM_SEND_TEXT:
            return sendText(lParam);
        default:
            return DefWindowProcA(m_window, message, wParam, lParam);
    }
}

LRESULT driver_window::copyData(WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data == nullptr) return 0;
    const UINT message = static_cast<UINT>((data->dwData >> 16) & 0xFFFF);
    const bool info = m_kind == driver_kind::infodriver;
    // linkReceive delivers the message to this window again; only requests of this kind of
    // driver pass, so no block arrives as a message whose lParam would be trusted.
    const bool request = message == VEKM_REPLY || message == XCM_SEND_TEXT ||
                         message == XCM_READ_SLOT ||
                         (info && (message == DRVM_WRITE_SLOT || message == DRVM_READ_SLOT));
    if (!request) {
        debugLine("driver_window", "link message " + std::to_string(message) +
                                       " is no request of device " + std::to_string(m_device));
        return 0;
    }
    linkReceive(m_window, reinterpret_cast<HWND>(wParam & 0xFFFF), data);
    return 1;
}

LRESULT driver_window::attachClient(WPARAM clientWindow) {
    const HWND window = reinterpret_cast<HWND>(clientWindow & 0xFFFF);
    if (windowKey(clientWindow) == 0 || !IsWindow(window)) {
        debugLine("driver_window",
                  "attach from " + std::to_string(clientWindow) + ", which is no window");
        return 0;
    }
    m_clients.insert_or_assign(windowKey(clientWindow), window);
    SendMessageA(window, DRVM_DRIVER_IS, reinterpret_cast<WPARAM>(m_window), 0);
    if (!IsWindow(window)) m_clients.erase(windowKey(clientWindow));
    return 1;
}

void driver_window::pruneClients() {
    std::erase_if(m_clients, [](const auto& entry) { return !IsWindow(entry.second); });
}

LRESULT driver_window::attachController(WPARAM controllerWindow) {
    const HWND window = reinterpret_cast<HWND>(controllerWindow & 0xFFFF);
    if (windowKey(controllerWindow) == 0 || !IsWindow(window)) {
        debugLine("driver_window", "controller attach from " + std::to_string(controllerWindow) +
                                       ", which is no window");
        return 0;
    }
    if (m_controller != nullptr && m_controller != window && IsWindow(m_controller)) {
        debugLine("driver_window",
                  "device " + std::to_string(m_device) + " has a controller already");
        return 0;
    }
    m_controller = window;
    m_devices.setController(m_device, this);
    SendMessageA(window, XCM_DRIVER_IS, reinterpret_cast<WPARAM>(m_window), 0);
    if (!IsWindow(window)) releaseController();
    return 1;
}

void driver_window::releaseController() {
    m_controller = nullptr;
    if (m_devices.controller(m_device) == this) m_devices.setController(m_device, nullptr);
}

LRESULT driver_window::writeSlot(WPARAM wParam, LPARAM lParam) {
    const void* block = reinterpret_cast<const void*>(lParam);
    const std::optional<size_t> size = linkBlockSize(block);
    if (!size) {
        debugLine("driver_window", "slot write not carried by the link");
        return 0;
    }
    const size_t bytes = std::min(*size, kSlotBlockBytes);
    const auto* text = static_cast<const char*>(block);
    if (std::memchr(text, 0, bytes) == nullptr) {
        debugLine("driver_window", "slot write whose text does not end inside its " +
                                       std::to_string(bytes) + "-byte block");
        return 0;
    }
    const int index = static_cast<int>(wParam & kSlotIndexMask);
    if (index < 1 || index > m_devices.slotCount(m_device)) {
        debugLine("driver_window", "slot write to slot " + std::to_string(index) + " of device " +
                                       std::to_string(m_device));
        return 0;
    }
    // A station's write: the facility hands it to the controller while there is one.
    return m_devices.writeSlot(m_device, index, text) ? 1 : 0;
}

LRESULT driver_window::readSlot(WPARAM wParam, LPARAM lParam, size_t capacity,
                                const char* request) {
    void* block = reinterpret_cast<void*>(lParam);
    const std::optional<size_t> size = linkBlockSize(block);
    if (!size || *size == 0) {
        debugLine("driver_window", std::string(request) + " without a link block to answer in");
        return 0;
    }
    auto* answer = static_cast<char*>(block);
    const size_t room = std::min(*size, capacity);
    const int index = static_cast<int>(wParam & 0xFFFF);
    const bool router = m_kind == driver_kind::router;
    const int count = router ? m_devices.destinationCount(m_device) : m_devices.slotCount(m_device);
    if (index < 1 || index > count) {
        debugLine("driver_window", std::string(request) + " of index " + std::to_string(index) +
                                       " of device " + std::to_string(m_device));
        answer[0] = '\0';
        return 0;
    }
    const std::string text = router ? std::to_string(m_devices.routedSource(m_device, index))
                                    : m_devices.slot(m_device, index);
    const size_t length = std::min(text.size(), room - 1);
    std::memcpy(answer, text.data(), length);
    std::memset(answer + length, 0, room - length);
    return 1;
}

LRESULT driver_window::sendText(LPARAM lParam) {
    const void* block = reinterpret_cast<const void*>(lParam);
    const std::optional<size_t> size = linkBlockSize(block);
    if (!size) {
        debugLine("driver_window", "command text not carried by the link");
        return 0;
    }
    const auto* start = static_cast<const char*>(block);
    const void* end = std::memchr(start, 0, *size);
    if (end == nullptr) {
        debugLine("driver_window", "command text that does not end inside its block");
        return 0;
    }
    const std::string text(start, static_cast<const char*>(end));
    const std::optional<host_command> command = parseHostCommand(text);
    const bool router = m_kind == driver_kind::router;
    const char* verb = router ? kVerbRouterCrosspoint : kVerbInfoWrite;
    if (!command || command->verb() != verb) {
        debugLine("driver_window", "not an " + std::string(verb) + " text: " + describe(text));
        return 0;
    }
    if (router) {
        // RC {device} {source} {destination}
        const std::optional<int> device = wholeNumber(*command, 0);
        const std::optional<int> source = wholeNumber(*command, 1);
        const std::optional<int> destination = wholeNumber(*command, 2);
        if (command->args().size() != 3 || device != m_device || !source || !destination) {
            debugLine("driver_window", "not an RC text for device " + std::to_string(m_device) +
                                           ": " + describe(text));
            return 0;
        }
        return m_devices.route(m_device, *source, *destination) ? 1 : 0;
    }
    // IW {device} '{text}' {index} {workstation}
    const std::optional<int> device = wholeNumber(*command, 0);
    const std::optional<int> index = wholeNumber(*command, 2);
    if (command->args().size() != 4 || device != m_device || !index || !wholeNumber(*command, 3)) {
        debugLine("driver_window",
                  "not an IW text for device " + std::to_string(m_device) + ": " + describe(text));
        return 0;
    }
    // The controller's own: applied, never held again.
    return m_devices.changeSlot(m_device, *index, command->arg(1)) ? 1 : 0;
}

bool driver_window::sendLinkText(HWND target, UINT message, WPARAM word, const std::string& text) {
    if (!IsWindow(target)) return false;
    // Cut to what a block holds with its terminator, so a long slot still reaches the client.
    std::string block = text.substr(0, kLinkBlockSize - 1);
    linkSend(m_window, target, message, word, block.data(), 0, kLinkText);
    return IsWindow(target) != 0;
}

void driver_window::tellEveryone(UINT message) {
    std::vector<std::pair<uint16_t, HWND>> clients(m_clients.begin(), m_clients.end());
    for (const auto& [key, window] : clients) {
        SendMessageA(window, message, 0, 0);
        if (!IsWindow(window)) m_clients.erase(key);
    }
    const HWND controller = m_controller;
    if (controller == nullptr) return;
    SendMessageA(controller, message, 0, 0);
    if (!IsWindow(controller) && m_controller == controller) releaseController();
}

void driver_window::revertive(int device, int index, int info, const std::string& text) {
    if (device != m_device) return;
    if (m_kind == driver_kind::router) {
        const HWND controller = m_controller;
        if (controller == nullptr) return;
        const uint32_t crosspoint =
            static_cast<uint32_t>(index & kMaxWord) | static_cast<uint32_t>(info & kMaxWord) << 16;
        SendMessageA(controller, XCM_ROUTE_REVERTIVE_A, static_cast<WPARAM>(device),
                     static_cast<LPARAM>(crosspoint));
        if (!IsWindow(controller) && m_controller == controller) releaseController();
        return;
    }
    if (index <= kMaxWord) {
        std::vector<std::pair<uint16_t, HWND>> clients(m_clients.begin(), m_clients.end());
        for (const auto& [key, window] : clients) {
            if (!sendLinkText(window, DRVM_SLOT_CHANGED, static_cast<WPARAM>(index), text)) {
                m_clients.erase(key);
            }
        }
    } else {
        debugLine("driver_window", "slot " + std::to_string(index) + " of device " +
                                       std::to_string(device) +
                                       " does not fit the link's word; its clients are not told");
    }
    const HWND controller = m_controller;
    if (controller == nullptr) return;
    if (!sendLinkText(controller, XCM_INFO_REVERTIVE, static_cast<WPARAM>(device),
                      std::to_string(index) + "," + text) &&
        m_controller == controller) {
        releaseController();
    }
}

void driver_window::heldWrite(int device, int index, const std::string& text) {
    const HWND controller = m_controller;
    if (controller == nullptr || !IsWindow(controller)) {
        // Nobody is left to decide: the write is not lost, it is applied.
        releaseController();
        m_devices.changeSlot(device, index, text);
        return;
    }
    command_text held(kVerbInfoWrite);
    held.addNumber(device).addQuoted(text).addNumber(index).addNumber(m_workstation);
    const std::string& command = held.text();
    if (command.size() >= kLinkBlockSize) {
        debugLine("driver_window", "a write to slot " + std::to_string(index) + " of device " +
                                       std::to_string(device) +
                                       " is too long to hand to the controller: dropped");
        return;
    }
    if (!sendLinkText(controller, XCM_COMMAND, static_cast<WPARAM>(device), command) &&
        m_controller == controller) {
        releaseController();
    }
}
