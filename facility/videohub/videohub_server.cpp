#include "facility/videohub/videohub_server.h"

#include <algorithm>
#include <utility>

#include "facility/videohub/videohub_builder.h"
#include "facility/videohub/videohub_device.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"
#include "protocol/option_values.h"

namespace {

constexpr const char* kWindowClass = "orvo_videohub_server";
constexpr UINT kHanded = WM_USER + 1;
// As many connections as a real hub takes and then some: panels, apps and a monitor or two.
constexpr int kMaxConnections = 32;
// The facility's device numbers fit an int.
constexpr unsigned kMaxDevice = 2147483647;

videohub_model modelOf(const facility& devices, int device) {
    videohub_model model;
    model.modelName = "orvo router " + std::to_string(device);
    model.friendlyName = model.modelName;
    model.uniqueId = "0000000" + std::to_string(10000 + device).substr(0, 5);
    model.inputs = devices.databaseSize(device, 0);
    model.outputs = devices.destinationCount(device);
    return model;
}

}  // namespace

result<videohub_exposure> parseVideohubExposure(std::string_view text) {
    const std::size_t equals = text.find('=');
    videohub_exposure exposed;
    const std::optional<unsigned> device = wholeNumberIn(text.substr(0, equals), 1, kMaxDevice);
    if (!device || equals == std::string_view::npos ||
        !parseListenAddress(text.substr(equals + 1), exposed.address, exposed.port)) {
        return failed{"--videohub takes DEVICE=ADDRESS:PORT, not " + std::string(text)};
    }
    exposed.device = static_cast<int>(*device);
    return exposed;
}

result<void> exposesRouters(const facility& devices,
                            const std::vector<videohub_exposure>& exposures) {
    for (const videohub_exposure& exposed : exposures) {
        if (!devices.isRouter(exposed.device)) {
            return failed{"--videohub " + std::to_string(exposed.device) +
                          ": no router of the facility"};
        }
    }
    return {};
}

result<std::vector<std::unique_ptr<videohub_server>>> serveVideohubs(
    facility& devices, const std::vector<videohub_exposure>& exposures,
    const std::function<void(const std::string& line)>& say) {
    std::vector<std::unique_ptr<videohub_server>> servers;
    for (const videohub_exposure& exposed : exposures) {
        auto& served =
            servers.emplace_back(std::make_unique<videohub_server>(devices, exposed.device));
        const result<uint16_t> bound = served->listen(exposed.address, exposed.port);
        if (!bound.ok()) {
            return failed{"--videohub " + std::to_string(exposed.device) + ": " + bound.error()};
        }
        say("router " + std::to_string(exposed.device) + " is a Videohub on " + exposed.address +
            ':' + std::to_string(bound.value()));
    }
    return servers;
}

videohub_server::videohub_server(facility& devices, int device)
    : m_devices(devices),
      m_device(device),
      m_lockDevice(videohubLockDevice(devices, device)),
      m_hub(modelOf(devices, device)) {
    const videohub_model& model = m_hub.model();
    for (int input = 0; input < model.inputs; ++input) {
        m_hub.setInputLabel(input, devices.name(device, 0, input + 1).value_or(""));
    }
    for (int output = 0; output < model.outputs; ++output) {
        m_hub.setOutputLabel(output, devices.name(device, 1, output + 1).value_or(""));
        // Videohub has no output on no input: one that carries none shows input 0.
        m_hub.setRoute(output, std::max(devices.routedSource(device, output + 1) - 1, 0));
        if (m_lockDevice > 0 && isLockedSlot(devices.slot(m_lockDevice, output + 1))) {
            m_hub.setLockOwner(output, videohub_hub::kElsewhere);
        }
    }
    devices.registerRouter(this, device, 1, model.outputs, false);
    if (m_lockDevice > 0) devices.registerInfo(this, m_lockDevice, 1, model.outputs, false);
    registerOwnedWindowClass(kWindowClass,
                             ownedWindowProcedure<videohub_server, &videohub_server::handle>);
    m_window = createOwnedWindow(kWindowClass, "videohub server", HWND_MESSAGE, this);
}

videohub_server::~videohub_server() {
    m_link.reset();
    m_devices.removeListener(this);
    forgetWindowOwner(m_window);
    DestroyWindow(m_window);
}

result<uint16_t> videohub_server::listen(const std::string& address, uint16_t port) {
    m_link.emplace(
        videohub_connections::handlers{[this](int connection) {
                                           hand({event::what::opened, connection, {}});
                                       },
                                       [this](int connection, videohub_block block) {
                                           hand({event::what::block, connection, std::move(block)});
                                       },
                                       [this](int connection) {
                                           hand({event::what::closed, connection, {}});
                                       }},
        kMaxConnections);
    return m_link->listen(address, port);
}

void videohub_server::hand(event next) {
    {
        const std::lock_guard lock(m_mutex);
        m_inbox.push_back(std::move(next));
    }
    postFromAnyThread(m_window, kHanded, 0, 0);
}

LRESULT videohub_server::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kHanded) return DefWindowProcA(m_window, message, wParam, lParam);
    std::deque<event> taken;
    {
        const std::lock_guard lock(m_mutex);
        taken.swap(m_inbox);
    }
    for (const event& next : taken) take(next);
    return 0;
}

void videohub_server::take(const event& next) {
    switch (next.kind) {
        case event::what::opened:
            m_open.insert(next.connection);
            m_link->send(next.connection, m_hub.dump(next.connection));
            break;
        case event::what::block:
            answer(next.connection, next.block);
            break;
        case event::what::closed:
            m_open.erase(next.connection);
            // Its locks go with it, as the panels see them.
            for (int output = 0; output < m_hub.model().outputs; ++output) {
                if (m_hub.lockOwner(output) == next.connection) {
                    m_devices.writeSlot(m_lockDevice, output + 1, "0");
                }
            }
            break;
    }
}

void videohub_server::answer(int connection, const videohub_block& block) {
    videohub_request request = m_hub.check(block, connection, true);
    if (!request.locks.empty() && m_lockDevice == 0) request.accepted = false;
    if (!request.accepted) {
        m_link->send(connection, videohub_builder::nak());
        return;
    }
    m_link->send(connection, videohub_builder::ack() + request.asked);
    // The updates come back from the facility as every change does, to every connection.
    for (const auto& [output, input] : request.routes) {
        m_devices.route(m_device, input + 1, output + 1);
    }
    for (const auto& [output, lock] : request.locks) {
        if (lock == 'O') m_askedLocks[output] = connection;
        m_devices.writeSlot(m_lockDevice, output + 1, lock == 'O' ? "1" : "0");
    }
    for (const auto& [input, label] : request.inputLabels) {
        m_devices.rename(m_device, 0, input + 1, label);
    }
    for (const auto& [output, label] : request.outputLabels) {
        m_devices.rename(m_device, 1, output + 1, label);
    }
}

void videohub_server::revertive(int device, int index, int info, const std::string& text) {
    const int output = index - 1;
    if (output < 0 || output >= m_hub.model().outputs) return;
    if (device == m_device) {
        if (m_hub.setRoute(output, std::max(info - 1, 0))) sendAll(m_hub.routesText({output}));
        return;
    }
    const auto asked = m_askedLocks.find(output);
    int owner = videohub_hub::kNobody;
    if (isLockedSlot(text))
        owner = asked != m_askedLocks.end() ? asked->second : videohub_hub::kElsewhere;
    if (asked != m_askedLocks.end()) m_askedLocks.erase(asked);
    if (m_hub.setLockOwner(output, owner)) sendLocks({output});
}

void videohub_server::databaseChanged(int device, int database, int index,
                                      const std::string& text) {
    const int port = index - 1;
    if (device != m_device || port < 0) return;
    if (database == 0 && port < m_hub.model().inputs && m_hub.setInputLabel(port, text)) {
        sendAll(m_hub.inputLabelsText({port}));
    } else if (database == 1 && port < m_hub.model().outputs && m_hub.setOutputLabel(port, text)) {
        sendAll(m_hub.outputLabelsText({port}));
    }
}

void videohub_server::sendAll(const std::string& text) {
    if (!m_link) return;
    for (const int connection : m_open) m_link->send(connection, text);
}

void videohub_server::sendLocks(const std::vector<int>& outputs) {
    if (!m_link) return;
    for (const int connection : m_open) {
        m_link->send(connection, m_hub.locksText(outputs, connection));
    }
}
