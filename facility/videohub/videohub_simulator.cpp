#include "facility/videohub/videohub_simulator.h"

#include <algorithm>
#include <future>
#include <utility>

videohub_simulator::videohub_simulator(videohub_simulator_settings settings)
    : m_settings(std::move(settings)),
      m_hub(m_settings.model),
      m_link({[this](int connection) {
                  m_connections.push_back(connection);
                  m_link.send(connection, m_hub.dump(connection));
              },
              [this](int connection, videohub_block block) { take(connection, block); },
              [this](int connection) {
                  std::erase(m_connections, connection);
                  update({}, m_hub.dropLocksOf(connection), {}, 0, 0);
              }},
             m_settings.maxClients) {
    m_link.setShape(m_settings.shape);
}

videohub_simulator::~videohub_simulator() = default;

result<uint16_t> videohub_simulator::listen(const std::string& address, uint16_t port) {
    return m_link.listen(address, port);
}

void videohub_simulator::take(int connection, const videohub_block& block) {
    m_received.push_back(block);
    const videohub_request request = m_hub.check(block, connection, m_settings.nakUnknown);
    const int delayMs = m_settings.ackDelayMs;
    if (!request.accepted) {
        m_link.send(connection, "NAK\n\n", delayMs);
        return;
    }
    std::vector<int> routed;
    for (const auto& [output, input] : request.routes) {
        if (m_hub.setRoute(output, input) || !m_settings.quietNoOp) routed.push_back(output);
    }
    std::vector<int> locked;
    for (const auto& [output, lock] : request.locks) {
        if (m_hub.setLockOwner(output, lock == 'O' ? connection : videohub_hub::kNobody)) {
            locked.push_back(output);
        }
    }
    std::vector<int> inputs;
    std::vector<int> outputs;
    for (const auto& [input, label] : request.inputLabels) {
        if (m_hub.setInputLabel(input, label)) inputs.push_back(input);
    }
    for (const auto& [output, label] : request.outputLabels) {
        if (m_hub.setOutputLabel(output, label)) outputs.push_back(output);
    }
    std::sort(routed.begin(), routed.end());
    routed.erase(std::unique(routed.begin(), routed.end()), routed.end());
    std::string labels;
    if (!inputs.empty()) labels += m_hub.inputLabelsText(inputs);
    if (!outputs.empty()) labels += m_hub.outputLabelsText(outputs);
    m_link.send(connection, "ACK\n\n" + request.asked, delayMs);
    update(routed.empty() ? std::string() : m_hub.routesText(routed), locked, labels, connection,
           delayMs);
}

void videohub_simulator::update(const std::string& routes, const std::vector<int>& locks,
                                const std::string& labels, int asker, int delayMs) {
    for (const int connection : m_connections) {
        std::string text = routes + labels;
        if (!locks.empty()) text += m_hub.locksText(locks, connection);
        m_link.send(connection, std::move(text), connection == asker ? delayMs : 0);
    }
}

void videohub_simulator::setPresent(bool present) {
    m_link.post([this, present] {
        if (!m_hub.setPresent(present)) return;
        for (const int connection : m_connections) {
            m_link.send(connection, m_hub.dumpAfterPreamble(connection));
        }
    });
}

void videohub_simulator::setSilent(bool silent) { m_link.setSilent(silent); }

void videohub_simulator::resetMidBlock() {
    m_link.post([this] {
        for (const int connection : m_connections) {
            m_link.close(connection, true, m_hub.routesText(allPorts(m_hub.model().outputs)));
        }
    });
}

void videohub_simulator::route(int output, int input) {
    m_link.post([this, output, input] {
        if (m_hub.setRoute(output, input)) update(m_hub.routesText({output}), {}, {}, 0, 0);
    });
}

template <typename T>
T videohub_simulator::ask(T (videohub_simulator::*read)() const) {
    std::promise<T> answer;
    m_link.post([&] { answer.set_value((this->*read)()); });
    return answer.get_future().get();
}

std::vector<int> videohub_simulator::routes() { return ask(&videohub_simulator::routesNow); }
std::vector<int> videohub_simulator::lockOwners() { return ask(&videohub_simulator::locksNow); }
std::vector<std::string> videohub_simulator::outputLabels() {
    return ask(&videohub_simulator::labelsNow);
}
std::vector<videohub_block> videohub_simulator::received() {
    return ask(&videohub_simulator::receivedNow);
}

std::vector<int> videohub_simulator::routesNow() const {
    std::vector<int> routes;
    for (int output = 0; output < m_hub.model().outputs; ++output) {
        routes.push_back(m_hub.route(output));
    }
    return routes;
}

std::vector<int> videohub_simulator::locksNow() const {
    std::vector<int> owners;
    for (int output = 0; output < m_hub.model().outputs; ++output) {
        owners.push_back(m_hub.lockOwner(output));
    }
    return owners;
}

std::vector<std::string> videohub_simulator::labelsNow() const {
    std::vector<std::string> labels;
    for (int output = 0; output < m_hub.model().outputs; ++output) {
        labels.push_back(m_hub.outputLabel(output));
    }
    return labels;
}

std::vector<videohub_block> videohub_simulator::receivedNow() const { return m_received; }
