#include "client/qdClient.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "client/orvoif32_interface.h"
#include "client/qdConfig.h"
#include "framework/decodeORVOString.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/library_loading.h"
#include "protocol/command_text.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

constexpr int kDefaultLimit = 0x7FFFFFFF;
constexpr int kDefaultDatabaseCount = 10;
constexpr int kDefaultStringLength = 256;
constexpr size_t kWideDatabaseRecordSize = 12;
constexpr const char* kShimIndexLine = "shim: database modify index <1 or > maxDatabaseIndex\n";

// The handle's numeric value: what "%u" shows for the handles below 2^32 of this desktop, and
// the same text on the sending and the receiving side of the NS address filter.
std::string windowNumberText(HWND window) {
    return std::to_string(reinterpret_cast<uintptr_t>(window));
}

bool isRevertiveText(UINT message) {
    return message == VEKM_REVERTIVE_TEXT_1 || message == VEKM_REVERTIVE_TEXT_2 ||
           message == VEKM_REVERTIVE_TEXT_3 || message == VEKM_REVERTIVE_TEXT_4;
}

// The text lParam points to, or nothing when lParam is no text: null, or a number the link
// delivered. A block from the link is zero-terminated inside its copy.
const char* textOf(LPARAM lParam) {
    if (lParam == 0) return nullptr;
    if (const std::optional<link_delivery> delivery = linkDelivery(lParam)) {
        if (delivery->isNumber) return nullptr;
    }
    return reinterpret_cast<const char*>(lParam);
}

void putLittleEndian16(unsigned char* at, uint16_t value) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void putLittleEndian32(unsigned char* at, uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) at[byte] = static_cast<unsigned char>(value >> (8 * byte));
}

}  // namespace

qdClient::qdClient(IqdClientCallback* callback, const std::string& name)
    : qdCheck(name),
      m_callback(callback),
      m_windowClass("qdClientMessageWindow", this, windowProcedure),
      m_workstation(static_cast<int>(workstationNumber())) {
    m_ownWindow = m_windowClass.createWindow(this);
    if (m_ownWindow != nullptr) {
        OutputDebugStringA(("qdclient message window " + windowNumberText(m_ownWindow)).c_str());
    } else {
        const std::string text =
            "Cannot create qdClientMessageWindow: " + std::to_string(GetLastError());
        MessageBoxA(nullptr, text.c_str(), "Very Serious Error!", MB_OK);
    }
}

qdClient::~qdClient() {
    // WM_DESTROY detaches, so the server is told and the callback hears disconnected.
    if (m_ownWindow != nullptr) DestroyWindow(m_ownWindow);
    m_ownWindow = nullptr;
}

bool qdClient::connect(LinkMode mode) {
    if (m_serverWindow != nullptr && IsWindow(m_serverWindow)) disconnect();
    m_mode = mode;
    m_serverWindow = nullptr;
    if (mode == kLinkModeInterface) loadOrvoif32();

    if (HMODULE portal = LoadLibraryA("portalSwap.dll")) {
        using vek_hwnd_entry = HWND (*)();
        if (auto vekHwnd = reinterpret_cast<vek_hwnd_entry>(GetProcAddress(portal, "vekHwnd"))) {
            if (HWND found = vekHwnd()) {
                // Only the low 16 bits of the answer count.
                if ((SendMessageA(found, VEKM_PING, kPingWord, 0) & 0xFFFF) == kPingAnswer) {
                    m_serverWindow = found;
                    OutputDebugStringA("qdClient: VEK handle from portalSwap.dll");
                }
            }
        }
        FreeLibrary(portal);
    }
    if (m_serverWindow == nullptr) {
        OutputDebugStringA("qdClient: REQUESTING VEK handle from Broadcast Windows Message");
        // The server answers inside the broadcast by sending VEKM_SERVER_IS.
        SendMessageA(HWND_BROADCAST, VEKM_FIND_SERVER, reinterpret_cast<WPARAM>(m_ownWindow), 0);
        if (m_serverWindow == nullptr) {
            SendMessageA(HWND_BROADCAST, VEKM_FIND_SERVER_ALT,
                         reinterpret_cast<WPARAM>(m_ownWindow), 0);
        }
    }
    if (m_serverWindow == nullptr) {
        m_maxDatabaseIndex = kDefaultLimit;
        m_attachedDatabaseCount = kDefaultDatabaseCount;
        return true;
    }
    OutputDebugStringA("qdClient: VEK handle from Broadcast Windows Message");

    const auto ownWindow = reinterpret_cast<WPARAM>(m_ownWindow);
    if (mode == kLinkModeWindow) {
        SendMessageA(m_serverWindow, VEKM_CLIENT_STATE, ownWindow, kClientStateAttach);
    } else if (mode == kLinkModeInterface) {
        SendMessageA(m_serverWindow, VEKM_ATTACH_IF, ownWindow, kClientStateAttach);
    }
    if (m_callback != nullptr) m_callback->connected();
    SendMessageA(m_serverWindow, VEKM_REGISTER, ownWindow, 0);

    m_maxDatabaseIndex = queryLimit(VEKM_GET_MAX_DB_INDEX, kDefaultLimit);
    m_attachedDatabaseCount = queryLimit(VEKM_GET_DB_COUNT, kDefaultDatabaseCount);
    m_maxDevices = static_cast<unsigned>(queryLimit(VEKM_GET_MAX_DEVICES, kDefaultLimit));
    m_maxSlots = static_cast<unsigned>(queryLimit(VEKM_GET_MAX_SLOTS, kDefaultLimit));
    m_maxSources = queryLimit(VEKM_GET_MAX_SOURCES, kDefaultLimit);
    m_databaseCount = queryLimit(VEKM_GET_DB_COUNT, kDefaultDatabaseCount);
    m_maxStringLength =
        static_cast<unsigned>(queryLimit(VEKM_GET_MAX_STRING, kDefaultStringLength));

    OutputDebugStringA(
        ("++ number of databases is " + std::to_string(m_attachedDatabaseCount)).c_str());
    return false;
}

bool qdClient::disconnect() {
    if (m_serverWindow == nullptr || !IsWindow(m_serverWindow)) return true;
    const auto ownWindow = reinterpret_cast<WPARAM>(m_ownWindow);
    SendMessageA(m_serverWindow, VEKM_CLIENT_STATE, ownWindow, kClientStateDetach);
    SendMessageA(m_serverWindow, VEKM_UNREGISTER, ownWindow, 0);
    m_serverWindow = nullptr;
    m_mode = kLinkModeNone;
    if (m_callback != nullptr) m_callback->disconnected();
    return false;
}

int qdClient::queryLimit(UINT message, int defaultValue) {
    const int answer = static_cast<int>(SendMessageA(m_serverWindow, message, 0, 0));
    return answer == 0 ? defaultValue : answer;
}

int qdClient::queryDatabaseCount() { return queryLimit(VEKM_GET_DB_COUNT, kDefaultDatabaseCount); }
int qdClient::queryMaxDevices() { return queryLimit(VEKM_GET_MAX_DEVICES, kDefaultLimit); }
int qdClient::queryMaxSlots() { return queryLimit(VEKM_GET_MAX_SLOTS, kDefaultLimit); }
int qdClient::queryMaxSources() { return queryLimit(VEKM_GET_MAX_SOURCES, kDefaultLimit); }
int qdClient::queryMaxStringLength() {
    return queryLimit(VEKM_GET_MAX_STRING, kDefaultStringLength);
}

int qdClient::send(UINT message, WPARAM wParam, const void* payload, size_t length) {
    m_lastAnswer = 0;
    if (m_mode == kLinkModeInterface) {
        if (const orvoif32_send_entry sendEntry = orvoif32Send()) {
            m_lastAnswer = sendEntry(m_serverWindow, message, wParam, payload, kLinkText,
                                     static_cast<int>(length));
            return m_lastAnswer;
        }
        // Without the interface library mode 2 takes the same route as mode 1.
    } else if (m_mode != kLinkModeWindow) {
        return 0;
    }
    m_lastAnswer =
        linkSend(m_ownWindow, m_serverWindow, message, wParam, payload, length, nullptr, 0);
    return m_lastAnswer;
}

bool qdClient::sendText(UINT message, WPARAM wParam, const std::string& text) {
    // The checks bound only the raw text; the request around it, and doubled quotes, can make it
    // longer than one link block.
    if (text.size() + 1 > kLinkBlockSize) {
        reportError("request of " + std::to_string(text.size() + 1) +
                    " bytes does not fit one link block of " + std::to_string(kLinkBlockSize) +
                    "; not sent");
        return true;
    }
    send(message, wParam, text.c_str(), text.size() + 1);
    return false;
}

bool qdClient::infoWrite(int device, int index, const std::string& text, bool flag,
                         int workstation) {
    if (checkDevice(static_cast<unsigned>(device)) || checkIndex(static_cast<unsigned>(index)) ||
        checkString(text) ||
        (workstation != 0 && checkWorkstation(static_cast<unsigned>(workstation)))) {
        return true;
    }
    command_text request("IW");
    request.addNumber(device).addQuoted(text).addNumber(index).addNumber(
        workstation != 0 ? workstation : m_workstation);
    const WPARAM wParam = (static_cast<WPARAM>(device) & 0xFFFF) | (flag ? kInfoWriteFlag : 0);
    if (sendText(VEKM_INFO_WRITE, wParam, request.text())) return true;
    ++m_sentCount;
    return false;
}

bool qdClient::sendNetworkString(int workstation, int device, const std::string& text, int value) {
    if ((workstation != 0 && checkWorkstation(static_cast<unsigned>(workstation))) ||
        checkDevice(static_cast<unsigned>(device)) || checkString(text)) {
        return true;
    }
    command_text request("NS");
    request.addNumber(device)
        .addNumber(workstation)
        .addQuoted(text)
        .addNumber(m_workstation)
        .addWord(windowNumberText(m_ownWindow))
        .addNumber(value);
    if (sendText(VEKM_NETWORK_STRING, static_cast<WPARAM>(device), request.text())) return true;
    ++m_sentCount;
    return false;
}

bool qdClient::registerRange(int device, int first, int last, bool flag) {
    if (checkDevice(static_cast<unsigned>(device)) ||
        checkRange(static_cast<unsigned>(first), static_cast<unsigned>(last))) {
        return true;
    }
    const auto ownWindow = reinterpret_cast<WPARAM>(m_ownWindow);
    if (static_cast<unsigned>(device) > 0x7FFF || static_cast<unsigned>(first) > 0xFFFF ||
        static_cast<unsigned>(last) > 0xFFFF) {
        unsigned char record[16];
        putLittleEndian32(record, static_cast<uint32_t>(device));
        putLittleEndian32(record + 4, static_cast<uint32_t>(first));
        putLittleEndian32(record + 8, static_cast<uint32_t>(last));
        putLittleEndian32(record + 12, flag ? 1 : 0);
        send(VEKM_REGISTER_RANGE_WIDE, ownWindow, record, sizeof record);
    } else {
        unsigned char record[6];
        putLittleEndian16(record, static_cast<uint16_t>(device | (flag ? 0 : kRangeUnflagged)));
        putLittleEndian16(record + 2, static_cast<uint16_t>(first));
        putLittleEndian16(record + 4, static_cast<uint16_t>(last));
        send(VEKM_REGISTER_RANGE, ownWindow, record, sizeof record);
    }
    return false;
}

void qdClient::unregisterAll() {
    SendMessageA(m_serverWindow, VEKM_UNREGISTER_ALL, reinterpret_cast<WPARAM>(m_ownWindow), 0);
}

bool qdClient::pollDevice(int device) {
    if (checkDevice(static_cast<unsigned>(device))) return true;
    SendMessageA(m_serverWindow, VEKM_POLL_DEVICE, static_cast<WPARAM>(device), 0);
    return false;
}

LRESULT qdClient::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<LRESULT> answer = answerWindowSetUp(window, message, wParam, lParam)) {
        return *answer;
    }
    auto* client = windowOwner<qdClient>(window);
    if (client == nullptr) {
        const bool queued = isRevertiveText(message) || message == VEKM_DATABASE_CHANGE ||
                            message == VEKM_DATABASE_CHANGE_WIDE;
        return queued ? 1 : DefWindowProcA(window, message, wParam, lParam);
    }
    return client->handleMessage(window, message, wParam, lParam);
}

LRESULT qdClient::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isRevertiveText(message)) {
        const char* text = textOf(lParam);
        if (text == nullptr) {
            reportError("revertive without a text dropped");
            return DefWindowProcA(window, message, wParam, lParam);
        }
        queueText(text);
        return 1;
    }
    switch (message) {
        case WM_DESTROY:
            disconnect();
            break;
        case VEKM_SERVER_IS:
            m_serverWindow = reinterpret_cast<HWND>(wParam);
            break;
        case VEKM_IF_DATA:
            return orvoif32Data(window, wParam, lParam);
        case VEKM_DATABASE_CHANGE: {
            const auto bits = static_cast<uintptr_t>(lParam);
            const LRESULT result = queueDatabaseChange(static_cast<unsigned>(wParam), bits & 0xFFFF,
                                                       (bits >> 16) & 0xFFFF, false);
            if (result != 0) return result;
            break;
        }
        case VEKM_DATABASE_CHANGE_WIDE: {
            const std::optional<link_delivery> delivery = linkDelivery(lParam);
            if (lParam == 0 || (delivery && (delivery->isNumber ||
                                             delivery->blockSize < kWideDatabaseRecordSize))) {
                reportError("database change record shorter than " +
                            std::to_string(kWideDatabaseRecordSize) + " bytes dropped");
                break;
            }
            uint32_t record[3];
            std::memcpy(record, reinterpret_cast<const void*>(lParam), sizeof record);
            const LRESULT result = queueDatabaseChange(record[0], record[1], record[2], true);
            if (result != 0) return result;
            break;
        }
        case VEKM_SERVER_GONE:
            if (m_callback != nullptr) m_callback->disconnected();
            break;
        case VEKM_NETWORK_EVENT:
            if (const char* text = textOf(lParam)) handleNetworkEvent(text);
            break;
        case VEKM_NOTIFY:
            if (m_callback != nullptr) m_callback->serverNotify(wParam, lParam);
            break;
        case VEKM_NOTIFY_TEXT:
            if (const char* text = textOf(lParam); text != nullptr && m_callback != nullptr) {
                m_callback->serverText(text);
            }
            break;
        case VEKM_DRAIN_QUEUE:
            drain();
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void qdClient::queueText(std::string text) {
    m_textQueue.push_back(std::move(text));
    PostMessageA(m_ownWindow, VEKM_DRAIN_QUEUE, 0, 0);
}

LRESULT qdClient::queueDatabaseChange(unsigned device, unsigned index, unsigned database,
                                      bool wide) {
    if (checkDevice(device) || checkDatabase(database, m_attachedDatabaseCount)) return 0;
    const bool indexBad =
        wide ? index < 1 || index > static_cast<unsigned>(m_maxDatabaseIndex)
             : static_cast<int>(index) < 1 || static_cast<int>(index) > m_maxDatabaseIndex;
    if (indexBad) {
        OutputDebugStringA(kShimIndexLine);
        return 0;
    }
    char text[48];
    if (wide) {
        std::snprintf(text, sizeof text, "DC %u %u %u", device, index, database);
    } else {
        std::snprintf(text, sizeof text, "DC %d %d %d", static_cast<int>(device),
                      static_cast<int>(index), static_cast<int>(database));
    }
    queueText(text);
    return 1;
}

void qdClient::drain() {
    while (!m_textQueue.empty()) {
        const std::string text = std::move(m_textQueue.front());
        m_textQueue.pop_front();
        // A rejected text ends the drain; the rest waits for the next VEKM_DRAIN_QUEUE.
        if (!handleText(text)) return;
    }
}

bool qdClient::handleText(const std::string& text) {
    const decodeORVOString tokens(text.c_str(), '\'');
    const std::string_view verb = tokens.tokens[0];
    const auto number = [&](int token) { return std::atoi(tokens.tokens[token]); };
    const auto asUnsigned = [&](int token) { return static_cast<unsigned>(number(token)); };

    if (verb == "IR") {
        if (checkDevice(asUnsigned(1)) || checkIndex(asUnsigned(2)) ||
            checkString(tokens.tokens[4])) {
            return false;
        }
        ++m_receivedCount;
        if (m_callback != nullptr)
            m_callback->infoRevertive(number(1), number(2), tokens.tokens[4]);
    } else if (verb == "RR") {
        if (checkDevice(asUnsigned(1)) || checkIndex(asUnsigned(2))) return false;
        ++m_receivedCount;
        if (m_callback != nullptr) m_callback->routerRevertive(number(1), number(2), number(3));
    } else if (verb == "GR") {
        OutputDebugStringA(text.c_str());
        if (checkDevice(asUnsigned(1)) || checkIndex(asUnsigned(2))) return false;
        ++m_receivedCount;
        if (m_callback != nullptr) {
            m_callback->stateRevertive(number(1), number(2), tokens.tokens[4][0] == '1');
        }
    } else if (verb == "NS") {
        if (windowNumberText(m_ownWindow) != tokens.tokens[5] && number(5) != 0) return false;
        if (checkDevice(asUnsigned(1)) || checkWorkstation(asUnsigned(2)) ||
            checkString(tokens.tokens[3])) {
            return false;
        }
        if (number(4) != 0 && number(4) != m_workstation) return false;
        ++m_receivedCount;
        if (m_callback != nullptr) {
            m_callback->networkString(number(2), number(1), tokens.tokens[3], number(6));
        }
    } else if (verb == "DC") {
        if (checkDevice(asUnsigned(1))) return false;
        if (number(2) < 1 || number(2) > m_maxDatabaseIndex) {
            OutputDebugStringA(kShimIndexLine);
            return false;
        }
        if (checkDatabase(asUnsigned(3), m_attachedDatabaseCount)) return false;
        ++m_receivedCount;
        if (m_callback != nullptr) m_callback->databaseChanged(number(1), number(2), number(3));
    }
    return true;
}

void qdClient::handleNetworkEvent(const char* text) {
    const decodeORVOString tokens(text, '\'');
    if (m_callback == nullptr) return;
    const std::string_view verb = tokens.tokens[0];
    int kind = 0;
    if (verb == "NA") {
        kind = 2;
    } else if (verb == "NI") {
        kind = 1;
    } else if (verb == "NB") {
        kind = 5;
    } else {
        return;
    }
    m_callback->networkEvent(std::atoi(tokens.tokens[2]), std::atoi(tokens.tokens[1]), kind);
}
