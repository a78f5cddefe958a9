#include "facility/link_service/network_link_service.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/strings/orvo_config.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"
#include "protocol/command_text.h"
#include "protocol/host_command.h"
#include "protocol/network_link_texts.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

constexpr const char kNetworkString[] = "NS";
constexpr const char kLinkDeviceType[] = "network_link";
// Posted to itself when a request was queued.
constexpr UINT kAnswerQueued = VEKM_DRAIN_QUEUE;

// A whole decimal number within [min, max]; nothing for any other text.
std::optional<int64_t> wholeNumber(std::string_view text, int64_t min, int64_t max) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < min || value > max) return std::nullopt;
    return value;
}

bool isRevertiveText(UINT message) {
    return message == VEKM_REVERTIVE_TEXT_1 || message == VEKM_REVERTIVE_TEXT_2 ||
           message == VEKM_REVERTIVE_TEXT_3 || message == VEKM_REVERTIVE_TEXT_4;
}

}  // namespace

network_link_service::network_link_service() {
    readConfiguration();
    char name[64];
    std::snprintf(name, sizeof name, "network_link_service_%p", static_cast<void*>(this));
    m_className = name;
    registerOwnedWindowClass(
        m_className.c_str(),
        &ownedWindowProcedure<network_link_service, &network_link_service::handle>);
    m_window = createOwnedWindow(m_className.c_str(), "", HWND_MESSAGE, this);
    if (m_window == nullptr) {
        OutputDebugStringA("network_link_service: no window, nothing is answered\n");
        return;
    }
    attach();
}

network_link_service::~network_link_service() {
    if (m_serverWindow != nullptr && IsWindow(m_serverWindow)) {
        const auto own = reinterpret_cast<WPARAM>(m_window);
        SendMessageA(m_serverWindow, VEKM_CLIENT_STATE, own, kClientStateDetach);
        SendMessageA(m_serverWindow, VEKM_UNREGISTER, own, 0);
    }
    if (m_window != nullptr) DestroyWindow(m_window);
    UnregisterClassA(m_className.c_str(), nullptr);
}

void network_link_service::readConfiguration() {
    for (orvo_config instances("instances"); instances.isChildValid(); instances.nextChild()) {
        if (instances.childAttr("type") != kLinkDeviceType) continue;
        if (const auto device = wholeNumber(instances.childAttr("device").str(), 1, 0x7FFF)) {
            m_linkDevices.push_back(static_cast<int>(*device));
        }
    }
    for (orvo_config stations("workstations"); stations.isChildValid(); stations.nextChild()) {
        const auto number = wholeNumber(stations.childAttr("id").str(), 1, 65535);
        if (!number) continue;
        link_state state{
            stations.childAttr("link_address").str(), stations.childAttr("link_peer").str(),
            stations.childAttr("link_port").str(), stations.childAttr("link_alt").str(),
            stations.childAttr("link_status").str()};
        const bool hasService = !state.address.empty() || !state.peer.empty() ||
                                !state.port.empty() || !state.alt.empty() || !state.status.empty();
        if (hasService) m_states[static_cast<int>(*number)] = std::move(state);
    }
}

void network_link_service::attach() {
    // The server answers inside the broadcast by sending VEKM_SERVER_IS to this window.
    const auto own = reinterpret_cast<WPARAM>(m_window);
    SendMessageA(HWND_BROADCAST, VEKM_FIND_SERVER, own, 0);
    if (m_serverWindow == nullptr) return;
    SendMessageA(m_serverWindow, VEKM_CLIENT_STATE, own, kClientStateAttach);
    SendMessageA(m_serverWindow, VEKM_REGISTER, own, 0);
    for (const int device : m_linkDevices) {
        // device (flag set: added to the earlier ranges), first and last slot, little-endian
        const unsigned char record[6] = {static_cast<unsigned char>(device & 0xFF),
                                         static_cast<unsigned char>(device >> 8),
                                         static_cast<unsigned char>(kLinkSlot & 0xFF),
                                         static_cast<unsigned char>(kLinkSlot >> 8),
                                         static_cast<unsigned char>(kLinkSlot & 0xFF),
                                         static_cast<unsigned char>(kLinkSlot >> 8)};
        linkSend(m_window, m_serverWindow, VEKM_REGISTER_RANGE, own, record, sizeof record, nullptr,
                 0);
    }
}

LRESULT network_link_service::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return linkReceiveCopyData(m_window, wParam, lParam);
    if (message == VEKM_SERVER_IS) {
        if (m_serverWindow == nullptr) m_serverWindow = reinterpret_cast<HWND>(wParam);
        return 0;
    }
    if (message == VEKM_SERVER_GONE) {
        m_serverWindow = nullptr;
        m_requests.clear();
        return 0;
    }
    if (message == kAnswerQueued) {
        answerQueued();
        return 0;
    }
    // Texts are read only from a block the link delivers, never from a pointer in a message.
    if (isRevertiveText(message)) {
        if (const std::optional<size_t> size = linkBlockSize(reinterpret_cast<void*>(lParam))) {
            const char* block = reinterpret_cast<const char*>(lParam);
            take(std::string(block, strnlen(block, *size)).c_str());
        }
        return 1;
    }
    return DefWindowProcA(m_window, message, wParam, lParam);
}

void network_link_service::take(const char* text) {
    // NS {device} {workstation} '?=?' {from workstation} {reply window} {value}
    const std::optional<host_command> command = parseHostCommand(text);
    if (!command || command->verb() != kNetworkString || command->args().size() != 6) return;
    if (command->arg(2) != kLinkQuery) return;
    const auto device = wholeNumber(command->arg(0), 1, 0x7FFF);
    const auto workstation = wholeNumber(command->arg(1), 1, 65535);
    if (!device || !workstation || !wholeNumber(command->arg(3), 0, 65535) ||
        !wholeNumber(command->arg(4), 1, 0xFFFFFFFF)) {
        return;
    }
    if (std::find(m_linkDevices.begin(), m_linkDevices.end(), *device) == m_linkDevices.end()) {
        return;
    }
    if (m_states.count(static_cast<int>(*workstation)) == 0) return;
    m_requests.push_back({static_cast<int>(*device), static_cast<int>(*workstation),
                          std::string(command->arg(3)), std::string(command->arg(4))});
    PostMessageA(m_window, kAnswerQueued, 0, 0);
}

void network_link_service::answerQueued() {
    while (!m_requests.empty()) {
        const request asked = m_requests.front();
        m_requests.pop_front();
        const link_state& state = m_states.at(asked.workstation);
        const std::pair<const char*, const std::string*> answers[] = {
            {kLinkAddress, &state.address},
            {kLinkPeer, &state.peer},
            {kLinkPort, &state.port},
            {kLinkAlt, &state.alt},
            {kLinkStatus, &state.status}};
        for (const auto& [key, value] : answers) {
            // Addressed back to the requester's workstation and window, so its filter lets it in.
            const std::string text = command_text(kNetworkString)
                                         .addNumber(asked.device)
                                         .addNumber(asked.workstation)
                                         .addQuotedAssignment(key, *value)
                                         .addWord(asked.fromWorkstation)
                                         .addWord(asked.replyWindow)
                                         .addNumber(0)
                                         .text();
            send(VEKM_NETWORK_STRING, static_cast<WPARAM>(asked.device), text);
        }
    }
}

void network_link_service::send(UINT message, WPARAM wParam, const std::string& payload) {
    if (m_serverWindow == nullptr || payload.size() >= kLinkBlockSize) return;
    std::vector<char> block(payload.begin(), payload.end());
    block.push_back('\0');
    linkSend(m_window, m_serverWindow, message, wParam, block.data(), 0, kLinkText);
}
