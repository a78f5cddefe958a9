#include "facility/videohub/videohub_hub.h"

#include <algorithm>
#include <utility>

#include "facility/videohub/videohub_builder.h"

namespace {

using namespace videohub_headers;

std::vector<std::string> numberedLabels(const char* word, int count) {
    std::vector<std::string> labels;
    for (int n = 1; n <= count; ++n) labels.push_back(std::string(word) + ' ' + std::to_string(n));
    return labels;
}

template <typename value>
bool change(std::vector<value>& values, int index, value next) {
    value& current = values.at(static_cast<std::size_t>(index));
    if (current == next) return false;
    current = std::move(next);
    return true;
}

}  // namespace

std::vector<int> allPorts(int count) {
    std::vector<int> ports(static_cast<std::size_t>(std::max(count, 0)));
    for (int n = 0; n < count; ++n) ports[static_cast<std::size_t>(n)] = n;
    return ports;
}

videohub_hub::videohub_hub(videohub_model model)
    : m_model(std::move(model)),
      m_routes(static_cast<std::size_t>(m_model.outputs), 0),
      m_monitoringRoutes(static_cast<std::size_t>(m_model.monitoringOutputs), 0),
      m_locks(static_cast<std::size_t>(m_model.outputs), kNobody),
      m_inputLabels(numberedLabels("Input", m_model.inputs)),
      m_outputLabels(numberedLabels("Output", m_model.outputs)),
      m_monitoringLabels(numberedLabels("Monitor", m_model.monitoringOutputs)) {}

bool videohub_hub::versionAtLeast(int minor) const {
    const std::string& version = m_model.version;
    if (!version.starts_with("2.")) return true;  // a later major version has everything
    const std::optional<int> ours = videohubNumber(std::string_view(version).substr(2));
    return ours && *ours >= minor;
}

std::string videohub_hub::dump(int connection) const {
    return videohub_builder(kPreamble).field("Version", m_model.version).text() +
           dumpAfterPreamble(connection);
}

std::string videohub_hub::dumpAfterPreamble(int connection) const {
    std::string text = blockText(kDevice, connection);
    if (!m_present) return text;
    // Real hubs send their locks before their routing; clients take any order.
    for (const char* header : {kInputLabels, kOutputLabels, kMonitoringLabels, kLocks, kRouting,
                               kMonitoringRouting, kConfiguration, kTakeMode}) {
        text += blockText(header, connection);
    }
    if (versionAtLeast(7)) text += videohub_builder(kEndPrelude).text();
    return text;
}

std::string videohub_hub::blockText(const std::string& header, int connection) const {
    if (header == kPreamble)
        return videohub_builder(kPreamble).field("Version", m_model.version).text();
    if (header == kDevice) {
        videohub_builder block(kDevice);
        block.field("Device present", m_present ? "true" : "false");
        if (!m_present) return block.text();
        block.field("Model name", m_model.modelName);
        if (versionAtLeast(5)) {
            block.field("Friendly name", m_model.friendlyName).field("Unique ID", m_model.uniqueId);
        }
        block.field("Video inputs", std::to_string(m_model.inputs))
            .field("Video processing units", "0")
            .field("Video outputs", std::to_string(m_model.outputs))
            .field("Video monitoring outputs", std::to_string(m_model.monitoringOutputs))
            .field("Serial ports", "0");
        return block.text();
    }
    if (!m_present) return {};
    if (header == kInputLabels) return inputLabelsText(allPorts(m_model.inputs));
    if (header == kOutputLabels) return outputLabelsText(allPorts(m_model.outputs));
    if (header == kLocks) return locksText(allPorts(m_model.outputs), connection);
    if (header == kRouting) return routesText(allPorts(m_model.outputs));
    if (m_model.monitoringOutputs > 0 && header == kMonitoringLabels) {
        videohub_builder block(kMonitoringLabels);
        for (int n = 0; n < m_model.monitoringOutputs; ++n) {
            block.indexed(n, m_monitoringLabels[static_cast<std::size_t>(n)]);
        }
        return block.text();
    }
    if (m_model.monitoringOutputs > 0 && header == kMonitoringRouting) {
        return monitoringRoutesText(allPorts(m_model.monitoringOutputs));
    }
    if (versionAtLeast(7) && header == kConfiguration) {
        return videohub_builder(kConfiguration).field("Take Mode", "false").text();
    }
    if (versionAtLeast(8) && header == kTakeMode) {
        videohub_builder block(kTakeMode);
        for (int n = 0; n < m_model.outputs; ++n) block.indexed(n, "false");
        return block.text();
    }
    return {};
}

videohub_request videohub_hub::check(const videohub_block& block, int connection,
                                     bool nakUnknown) const {
    videohub_request request;
    if (block.header == kPing) {
        request.accepted = block.lines.empty();
        return request;
    }
    if (!m_present) return request;
    if (block.lines.empty()) {
        request.asked = blockText(block.header, connection);
        request.accepted = !request.asked.empty() || !nakUnknown;
        return request;
    }
    const auto ports = [](const std::string& header, const videohub_model& model) {
        if (header == kRouting || header == kLocks || header == kOutputLabels) return model.outputs;
        if (header == kMonitoringRouting) return model.monitoringOutputs;
        if (header == kInputLabels) return model.inputs;
        return -1;
    };
    const int count = ports(block.header, m_model);
    if (count < 0) {
        request.accepted = !nakUnknown;
        return request;
    }
    for (const std::string& line : block.lines) {
        const std::optional<videohub_indexed_line> entry = videohubIndexedLine(line);
        if (!entry || entry->index >= count) return {};
        const int port = entry->index;
        if (block.header == kInputLabels) {
            request.inputLabels.emplace_back(port, std::string(entry->text));
        } else if (block.header == kOutputLabels) {
            request.outputLabels.emplace_back(port, std::string(entry->text));
        } else if (block.header == kLocks) {
            if (entry->text.size() != 1) return {};
            const char lock = entry->text.front();
            const int owner = lockOwner(port);
            const bool others = owner != kNobody && owner != connection;
            if ((lock != 'O' && lock != 'U' && lock != 'F') || (lock != 'F' && others)) return {};
            request.locks.emplace_back(port, lock);
        } else {
            const std::optional<int> input = videohubNumber(entry->text);
            if (!input || *input >= m_model.inputs) return {};
            if (block.header == kMonitoringRouting) {
                request.monitoringRoutes.emplace_back(port, *input);
                continue;
            }
            const int owner = lockOwner(port);
            if (owner != kNobody && owner != connection) return {};
            request.routes.emplace_back(port, *input);
        }
    }
    request.accepted = true;
    return request;
}

bool videohub_hub::setRoute(int output, int input) { return change(m_routes, output, input); }

bool videohub_hub::setMonitoringRoute(int output, int input) {
    return change(m_monitoringRoutes, output, input);
}

bool videohub_hub::setInputLabel(int input, std::string label) {
    return change(m_inputLabels, input, std::move(label));
}

bool videohub_hub::setOutputLabel(int output, std::string label) {
    return change(m_outputLabels, output, std::move(label));
}

bool videohub_hub::setLockOwner(int output, int owner) { return change(m_locks, output, owner); }

std::vector<int> videohub_hub::dropLocksOf(int connection) {
    std::vector<int> dropped;
    for (int output = 0; output < m_model.outputs; ++output) {
        if (lockOwner(output) == connection && setLockOwner(output, kNobody)) {
            dropped.push_back(output);
        }
    }
    return dropped;
}

bool videohub_hub::setPresent(bool present) { return std::exchange(m_present, present) != present; }

std::string videohub_hub::routesText(const std::vector<int>& outputs) const {
    videohub_builder block(kRouting);
    for (const int output : outputs) block.indexed(output, route(output));
    return block.text();
}

std::string videohub_hub::monitoringRoutesText(const std::vector<int>& outputs) const {
    videohub_builder block(kMonitoringRouting);
    for (const int output : outputs) {
        block.indexed(output, m_monitoringRoutes.at(static_cast<std::size_t>(output)));
    }
    return block.text();
}

std::string videohub_hub::locksText(const std::vector<int>& outputs, int connection) const {
    videohub_builder block(kLocks);
    for (const int output : outputs) {
        const int owner = lockOwner(output);
        block.indexed(output, owner == kNobody ? "U" : owner == connection ? "O" : "L");
    }
    return block.text();
}

std::string videohub_hub::inputLabelsText(const std::vector<int>& inputs) const {
    videohub_builder block(kInputLabels);
    for (const int input : inputs) block.indexed(input, inputLabel(input));
    return block.text();
}

std::string videohub_hub::outputLabelsText(const std::vector<int>& outputs) const {
    videohub_builder block(kOutputLabels);
    for (const int output : outputs) block.indexed(output, outputLabel(output));
    return block.text();
}
