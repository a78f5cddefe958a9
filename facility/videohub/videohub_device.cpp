#include "facility/videohub/videohub_device.h"

#include <strings.h>  // for strcasecmp

#include <algorithm>
#include <utility>

#include "facility/videohub/videohub_builder.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"

using namespace videohub_headers;

namespace {

constexpr const char* kWindowClass = "orvo_videohub_device";
constexpr UINT kHanded = WM_USER + 1;
constexpr UINT kFlush = WM_USER + 2;
constexpr uint16_t kVideohubPort = 9990;

}  // namespace

int videohubLockDevice(const facility& devices, int device) {
    for (const instance_entry& entry : devices.instances()) {
        if (entry.device != device) continue;
        const std::optional<instance_entry> lock = devices.instance(entry.name + "_lock");
        return lock ? lock->device : 0;
    }
    return 0;
}

bool isLockedSlot(const std::string& slot) {
    return slot.find_first_not_of(" 0") != std::string::npos;
}

videohub_device::videohub_device(facility& devices, int device, int lockDevice, std::string host,
                                 uint16_t port, videohub_client_settings settings)
    : m_devices(devices),
      m_device(device),
      m_lockDevice(lockDevice),
      m_host(std::move(host)),
      m_port(port),
      m_settings(settings),
      m_locks(static_cast<std::size_t>(devices.destinationCount(device)), 'U') {
    registerOwnedWindowClass(kWindowClass,
                             ownedWindowProcedure<videohub_device, &videohub_device::handle>);
    m_window = createOwnedWindow(kWindowClass, "videohub device", HWND_MESSAGE, this);
    for (const int linked : {m_device, m_lockDevice}) {
        if (linked == 0) continue;
        // What the configuration or the state file starts it on is no news of the hub's.
        m_devices.clearState(linked);
        m_devices.setInSync(linked, false);
        m_devices.setLink(linked, this);
    }
}

videohub_device::~videohub_device() {
    m_client.reset();
    for (const int linked : {m_device, m_lockDevice}) {
        if (linked != 0) m_devices.setLink(linked, nullptr);
    }
    forgetWindowOwner(m_window);
    DestroyWindow(m_window);
}

std::string videohub_device::name() const {
    return "videohub_device: router " + std::to_string(m_device) + " (" + m_host + ":" +
           std::to_string(m_port) + ")";
}

void videohub_device::start() {
    m_client = std::make_unique<videohub_client>(
        m_host, m_port, m_settings,
        videohub_client::handlers{[this] {
                                      hand({event::what::connected, {}, {}});
                                  },
                                  [this](videohub_block block) {
                                      hand({event::what::block, std::move(block), {}});
                                  },
                                  [this](const std::string& what) {
                                      hand({event::what::refused, {}, what});
                                  },
                                  [this](const std::string& why) {
                                      hand({event::what::down, {}, why});
                                  }});
    m_client->start();
}

void videohub_device::hand(event next) {
    {
        const std::lock_guard lock(m_mutex);
        m_inbox.push_back(std::move(next));
    }
    postFromAnyThread(m_window, kHanded, 0, 0);
}

LRESULT videohub_device::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kFlush) {
        flush();
        return 0;
    }
    if (message != kHanded) return DefWindowProcA(m_window, message, wParam, lParam);
    std::deque<event> taken;
    {
        const std::lock_guard lock(m_mutex);
        taken.swap(m_inbox);
    }
    for (const event& next : taken) takeEvent(next);
    return 0;
}

void videohub_device::takeEvent(const event& next) {
    switch (next.kind) {
        case event::what::connected:
            debugLine(name() + " connected; reading its dump");
            m_connected = true;
            m_saidDown = false;
            // Nothing is known of this connection's hub until its dump says it.
            m_present = false;
            m_preludeEnded = false;
            m_routesHeard.clear();
            m_locksHeard.clear();
            m_saidSizes.clear();
            setSync(false);
            break;
        case event::what::block:
            take(next.block);
            break;
        case event::what::refused:
            debugLine(name() + " refused " + next.text);
            break;
        case event::what::down:
            if (!m_saidDown) debugLine(name() + " is unreachable: " + next.text);
            m_saidDown = true;
            m_connected = false;
            setSync(false);
            break;
    }
}

void videohub_device::take(const videohub_block& block) {
    const std::string& header = block.header;
    if (header == kDevice) {
        takeDeviceBlock(block);
    } else if (!m_present) {
        // An away device sends nothing more until it comes back with its dump.
        return;
    } else if (header == kInputLabels) {
        takeLabels(0, block);
    } else if (header == kOutputLabels) {
        takeLabels(1, block);
    } else if (header == kRouting) {
        takeRoutes(block);
    } else if (header == kLocks) {
        takeLocks(block);
    } else if (header == kEndPrelude) {
        m_preludeEnded = true;
    }
    checkSync();
}

void videohub_device::takeDeviceBlock(const videohub_block& block) {
    for (const std::string& line : block.lines) {
        const std::optional<videohub_field_line> field = videohubFieldLine(line);
        if (!field) continue;
        if (field->name == "Device present") {
            const bool present = field->value == "true";
            if (present != m_present) {
                debugLine(name() +
                          (present ? " says its device is present"
                                   : " says its device is away: " + std::string(field->value)));
            }
            m_present = present;
            if (!present) {
                // It comes back with everything but the preamble, read as a new dump.
                m_preludeEnded = false;
                m_routesHeard.clear();
                m_locksHeard.clear();
            }
        } else if (field->name == "Video inputs") {
            m_hubInputs = videohubNumber(field->value);
        } else if (field->name == "Video outputs") {
            m_hubOutputs = videohubNumber(field->value);
        }
    }
    const int sources = m_devices.databaseSize(m_device, 0);
    const int destinations = m_devices.destinationCount(m_device);
    if (!m_hubInputs || !m_hubOutputs) return;
    if (*m_hubInputs == sources && *m_hubOutputs == destinations) return;
    const std::string sizes = std::to_string(*m_hubInputs) + " x " + std::to_string(*m_hubOutputs);
    if (sizes == m_saidSizes) return;
    m_saidSizes = sizes;
    debugLine(name() + " has " + sizes + " where dev_" + std::to_string(m_device) + " has " +
              std::to_string(sources) + " x " + std::to_string(destinations) + "; " +
              std::to_string(fitInputs()) + " x " + std::to_string(fitOutputs()) + " are used");
}

int videohub_device::fitInputs() const {
    const int ours = m_devices.databaseSize(m_device, 0);
    return m_hubInputs ? std::min(*m_hubInputs, ours) : ours;
}

int videohub_device::fitOutputs() const {
    const int ours = m_devices.destinationCount(m_device);
    return m_hubOutputs ? std::min(*m_hubOutputs, ours) : ours;
}

void videohub_device::takeLabels(int database, const videohub_block& block) {
    const int count = database == 0 ? fitInputs() : fitOutputs();
    for (const std::string& line : block.lines) {
        const std::optional<videohub_indexed_line> entry = videohubIndexedLine(line);
        if (!entry || entry->index >= count) continue;
        // A control byte has no place in a name database; it goes out as a blank too.
        m_devices.reportName(m_device, database, entry->index + 1, videohubPrintable(entry->text));
    }
}

void videohub_device::takeRoutes(const videohub_block& block) {
    for (const std::string& line : block.lines) {
        const std::optional<videohub_indexed_line> entry = videohubIndexedLine(line);
        if (!entry || entry->index >= fitOutputs()) continue;
        const std::optional<int> input = videohubNumber(entry->text);
        if (!input || *input >= fitInputs()) continue;
        m_devices.reportRoute(m_device, entry->index + 1, *input + 1);
        m_routesHeard.insert(entry->index);
    }
}

void videohub_device::takeLocks(const videohub_block& block) {
    for (const std::string& line : block.lines) {
        const std::optional<videohub_indexed_line> entry = videohubIndexedLine(line);
        if (!entry || entry->index >= fitOutputs() || entry->text.size() != 1) continue;
        const char lock = entry->text.front();
        if (lock != 'O' && lock != 'L' && lock != 'U') continue;
        m_locks[static_cast<std::size_t>(entry->index)] = lock;
        m_locksHeard.insert(entry->index);
        if (m_lockDevice != 0) {
            m_devices.reportSlot(m_lockDevice, entry->index + 1, lock == 'U' ? "0" : "1");
        }
    }
}

void videohub_device::checkSync() {
    const auto all = static_cast<std::size_t>(fitOutputs());
    setSync(m_connected && m_present && m_routesHeard.size() >= all &&
            (m_lockDevice == 0 || m_locksHeard.size() >= all || m_preludeEnded));
}

void videohub_device::setSync(bool inSync) {
    if (inSync == m_inSync) return;
    m_inSync = inSync;
    if (inSync) debugLine(name() + " is in sync with its hub");
    m_devices.setInSync(m_device, inSync);
    if (m_lockDevice != 0) m_devices.setInSync(m_lockDevice, inSync);
}

// The hub keeps no record of who asked; the take history has it.
void videohub_device::route(int device, int source, int destination, const route_origin&) {
    if (device != m_device) {
        debugLine(name() + ": device " + std::to_string(device) + " has no crosspoints");
    } else if (source < 1) {
        debugLine(name() + ": destination " + std::to_string(destination) +
                  " cannot carry no source: a Videohub output always carries an input");
    } else if (source > fitInputs() || destination > fitOutputs()) {
        debugLine(name() + ": source " + std::to_string(source) + " to destination " +
                  std::to_string(destination) + " is beyond what its hub has");
    } else {
        m_pendingRoutes[destination - 1] = source - 1;
        schedule();
    }
}

void videohub_device::changeSlot(int device, int index, const std::string& text) {
    if (device != m_lockDevice || index < 1 || index > fitOutputs()) {
        debugLine(name() + ": slot " + std::to_string(index) + " of device " +
                  std::to_string(device) + " is no lock of its hub's");
        return;
    }
    const char held = m_locks[static_cast<std::size_t>(index - 1)];
    char asked = 0;
    if (isLockedSlot(text)) {
        if (held == 'L') {
            debugLine(name() + ": destination " + std::to_string(index) +
                      " is locked by another client of the hub, and is not forced");
        } else if (held == 'U') {
            asked = 'O';
        }
    } else if (held != 'U') {
        // Our own lock is let go; another's only goes when an operator unlocks it, as here.
        asked = held == 'O' ? 'U' : 'F';
    }
    if (asked == 0) return;
    m_pendingLocks[index - 1] = asked;
    schedule();
}

void videohub_device::rename(int device, int database, int index, const std::string& label) {
    if (device == m_device && database == 0 && index >= 1 && index <= fitInputs()) {
        m_pendingInputLabels[index - 1] = label;
    } else if (device == m_device && database == 1 && index >= 1 && index <= fitOutputs()) {
        m_pendingOutputLabels[index - 1] = label;
    } else {
        debugLine(name() + ": entry " + std::to_string(index) + " of database " +
                  std::to_string(database) + " of device " + std::to_string(device) +
                  " is no label of its hub's");
        return;
    }
    schedule();
}

void videohub_device::schedule() {
    if (m_flushPosted) return;
    m_flushPosted = true;
    PostMessageA(m_window, kFlush, 0, 0);
}

void videohub_device::flush() {
    m_flushPosted = false;
    const std::size_t asked = m_pendingRoutes.size() + m_pendingLocks.size() +
                              m_pendingInputLabels.size() + m_pendingOutputLabels.size();
    if (!m_connected || !m_client) {
        debugLine(name() + " is not connected: " + std::to_string(asked) +
                  " changes asked of it are not sent");
    } else {
        const auto send = [this](const char* header, const auto& pending) {
            if (pending.empty()) return;
            videohub_builder block(header);
            for (const auto& [port, value] : pending) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, char>) {
                    block.indexed(port, std::string(1, value));
                } else {
                    block.indexed(port, value);
                }
            }
            m_client->send(block.text(), "a " + std::string(header) + " block of " +
                                             std::to_string(pending.size()) + " lines");
        };
        send(kRouting, m_pendingRoutes);
        send(kLocks, m_pendingLocks);
        send(kInputLabels, m_pendingInputLabels);
        send(kOutputLabels, m_pendingOutputLabels);
    }
    m_pendingRoutes.clear();
    m_pendingLocks.clear();
    m_pendingInputLabels.clear();
    m_pendingOutputLabels.clear();
}

std::vector<std::unique_ptr<videohub_device>> startVideohubDevices(
    facility& devices, const videohub_client_settings& settings) {
    std::vector<std::unique_ptr<videohub_device>> made;
    std::set<int> seen;
    for (const instance_entry& entry : devices.instances()) {
        if (strcasecmp(entry.type.c_str(), "videohub") != 0 || !seen.insert(entry.device).second) {
            continue;
        }
        const std::string where = "videohub_device: instance " + entry.name;
        const auto attribute = [&entry](const char* name) {
            const auto found = entry.attributes.find(name);
            return found == entry.attributes.end() ? std::string() : found->second;
        };
        const std::string host = attribute("host");
        const std::string portText = attribute("port");
        const std::optional<int> port =
            portText.empty() ? std::optional<int>(kVideohubPort) : videohubNumber(portText);
        if (!devices.isRouter(entry.device)) {
            debugLine(where + ": device " + std::to_string(entry.device) + " is no router");
        } else if (host.empty()) {
            debugLine(where + ": no host of its hub");
        } else if (!port || *port < 1 || *port > 65535) {
            debugLine(where + ": no port " + portText);
        } else {
            made.push_back(std::make_unique<videohub_device>(
                devices, entry.device, videohubLockDevice(devices, entry.device), host,
                static_cast<uint16_t>(*port), settings));
            made.back()->start();
        }
    }
    return made;
}
