#include "facility/shared/facility_viewer.h"

#include <algorithm>

#include "platform/win32/debug_output.h"

facility_viewer::facility_viewer(facility& devices, std::string name, std::string host,
                                 int workstation, publisher publish)
    : m_devices(devices),
      m_name(std::move(name)),
      m_host(std::move(host)),
      m_workstation(workstation),
      m_publish(std::move(publish)) {
    for (const instance_entry& instance : m_devices.instances()) {
        const int device = instance.device;
        if (device == 0 || m_views.contains(device)) continue;
        m_views[device];
        // What the configuration starts a router on is no news of the owner's.
        m_devices.clearState(device);
        m_devices.setInSync(device, false);
        m_devices.setLink(device, this);
    }
    for (const instance_entry& instance : m_devices.instances()) {
        if (instance.device == 0) continue;
        if (const std::optional<slot_address> status = driverStatusSlot(m_devices, instance.name)) {
            m_driverStatus[instance.device].push_back(*status);
        }
    }
    m_workstationStatus = workstationStatusDevices(m_devices);
}

facility_viewer::~facility_viewer() {
    for (const auto& entry : m_views) m_devices.setLink(entry.first, nullptr);
}

std::vector<std::string> facility_viewer::subscriptions() const {
    shared_topic reply;
    reply.kind = topic_kind::reply;
    reply.facility = m_name;
    reply.host = m_host;
    return {topicPattern(m_name, "dev/#"), topicPattern(m_name, "host/+/online"), topicText(reply)};
}

void facility_viewer::connectionChanged(bool connected) {
    for (auto& [device, view] : m_views) {
        m_devices.setInSync(device, false);
        view.crosspointsHeard.clear();
        view.slotsHeard.clear();
        if (connected) askSync(device);
    }
}

bool facility_viewer::resyncing() const {
    return std::any_of(m_views.begin(), m_views.end(),
                       [this](const auto& entry) { return !m_devices.inSync(entry.first); });
}

bool facility_viewer::ownerOnline(int device) const {
    const auto found = m_views.find(device);
    return found != m_views.end() && found->second.online;
}

void facility_viewer::drop(const std::string& topic, const std::string& why) const {
    debugLine("facility_viewer: dropped " + topic + ": " + why);
}

void facility_viewer::handle(const std::string& topic, std::string_view payload) {
    std::string why;
    const std::optional<shared_topic> parsed = parseTopic(topic, why);
    if (!parsed) return drop(topic, why);
    if (parsed->facility != m_name) return drop(topic, "not of facility " + m_name);
    // A retained topic the owner cleared: nothing to apply.
    if (payload.empty() && parsed->kind != topic_kind::command &&
        parsed->kind != topic_kind::reply) {
        return;
    }
    switch (parsed->kind) {
        case topic_kind::crosspoint:
        case topic_kind::slot:
        case topic_kind::name:
            return handleState(*parsed, payload, topic);
        case topic_kind::meta: {
            if (!m_views.contains(parsed->device)) return drop(topic, "no such device here");
            const std::optional<device_meta> meta = readMeta(payload, why);
            if (!meta) return drop(topic, why);
            return handleMeta(parsed->device, *meta);
        }
        case topic_kind::device_online: {
            const auto found = m_views.find(parsed->device);
            if (found == m_views.end()) return drop(topic, "no such device here");
            const std::optional<liveness> state = readLiveness(payload, why);
            if (!state) return drop(topic, why);
            found->second.online = state->online;
            const auto watched = m_driverStatus.find(parsed->device);
            if (watched == m_driverStatus.end()) return;
            for (const slot_address slot : watched->second) setGone(slot, !state->online);
            return;
        }
        case topic_kind::host_online: {
            const std::optional<liveness> state = readLiveness(payload, why);
            if (!state) return drop(topic, why);
            if (state->workstation == 0) return drop(topic, "no workstation");
            for (const int device : m_workstationStatus) {
                setGone({device, state->workstation}, !state->online);
            }
            return;
        }
        case topic_kind::reply: {
            if (parsed->host != m_host) return drop(topic, "an answer to another host");
            const std::optional<facility_reply> reply = readReply(payload, why);
            if (!reply) return drop(topic, why);
            if (!m_views.contains(reply->device)) return drop(topic, "no such device here");
            if (!reply->sync) {
                debugLine("facility_viewer: the owner refused a command on device " +
                          std::to_string(reply->device) + ": " + reply->refused);
                return;
            }
            return handleSync(*reply->sync);
        }
        case topic_kind::command:
            return drop(topic, "not for a viewer");
    }
}

void facility_viewer::handleState(const shared_topic& topic, std::string_view payload,
                                  const std::string& name) {
    const auto found = m_views.find(topic.device);
    if (found == m_views.end()) return drop(name, "no such device here");
    device_view& view = found->second;
    std::string why;
    const std::optional<state_value> value =
        topic.kind == topic_kind::crosspoint ? readCrosspoint(payload, why)
        : topic.kind == topic_kind::slot     ? readSlot(payload, why)
                                             : readName(payload, why);
    if (!value) return drop(name, why);
    // The broker hands over the retained topics in an order of its own, the meta not first: the
    // first epoch heard is the owner's until a meta says otherwise.
    if (view.epoch == 0) view.epoch = value->stamp.epoch;
    if (value->stamp.epoch != view.epoch) {
        return drop(name, "of epoch " + std::to_string(value->stamp.epoch) + ", not the owner's " +
                              std::to_string(view.epoch));
    }
    const std::uint64_t sequence = value->stamp.sequence;
    // One missed: what it changed is unknown, so the whole state is asked for.
    if (m_devices.inSync(topic.device) && sequence > view.lastSequence + 1) askSync(topic.device);
    view.lastSequence = std::max(view.lastSequence, sequence);
    const auto newer = [sequence](std::uint64_t& held) {
        if (sequence <= held) return false;
        held = sequence;
        return true;
    };
    switch (topic.kind) {
        case topic_kind::crosspoint:
            if (topic.index > m_devices.destinationCount(topic.device)) {
                return drop(name, "no such destination here");
            }
            if (newer(view.crosspoints[topic.index]) &&
                !m_devices.reportRoute(topic.device, topic.index, value->source)) {
                return drop(name, "no such source here");
            }
            view.crosspointsHeard.insert(topic.index);
            break;
        case topic_kind::slot:
            if (topic.index > m_devices.slotCount(topic.device)) {
                return drop(name, "no such slot here");
            }
            if (newer(view.slots[topic.index])) applySlot(topic.device, topic.index, value->text);
            view.slotsHeard.insert(topic.index);
            break;
        default:
            if (topic.database >= facility::kDatabaseCount ||
                topic.index > m_devices.databaseSize(topic.device, topic.database)) {
                return drop(name, "no such entry here");
            }
            if (newer(view.names[{topic.database, topic.index}])) {
                m_devices.reportName(topic.device, topic.database, topic.index, value->text);
            }
            break;
    }
    checkComplete(topic.device, view);
}

void facility_viewer::handleMeta(int device, const device_meta& meta) {
    device_view& view = m_views.at(device);
    if (meta.stamp.epoch != view.epoch) adoptEpoch(device, view, meta.stamp.epoch);
    view.meta = meta;
    view.lastSequence = std::max(view.lastSequence, meta.stamp.sequence);
    checkComplete(device, view);
}

void facility_viewer::adoptEpoch(int device, device_view& view, std::uint64_t epoch) {
    const bool online = view.online;
    view = device_view();
    view.epoch = epoch;
    view.online = online;
    m_devices.setInSync(device, false);
    m_devices.clearState(device);
    forgetKept(device);
    askSync(device);
}

void facility_viewer::checkComplete(int device, device_view& view) {
    if (m_devices.inSync(device) || !view.meta) return;
    const auto destinations = static_cast<std::size_t>(
        std::min(view.meta->destinations, m_devices.destinationCount(device)));
    if (view.crosspointsHeard.size() >= destinations &&
        view.slotsHeard.size() >= static_cast<std::size_t>(view.meta->slots)) {
        m_devices.setInSync(device, true);
    }
}

void facility_viewer::handleSync(const sync_answer& answer) {
    device_view& view = m_views.at(answer.device);
    if (answer.stamp.epoch != view.epoch) {
        const bool online = view.online;
        view = device_view();
        view.epoch = answer.stamp.epoch;
        view.online = online;
        m_devices.setInSync(answer.device, false);
        m_devices.clearState(answer.device);
        forgetKept(answer.device);
    }
    const std::uint64_t sequence = answer.stamp.sequence;
    const auto atLeast = [sequence](std::uint64_t& held) {
        if (sequence < held) return false;
        held = sequence;
        return true;
    };
    const int destinations =
        std::min(static_cast<int>(answer.routes.size()), m_devices.destinationCount(answer.device));
    for (int destination = 1; destination <= destinations; ++destination) {
        if (atLeast(view.crosspoints[destination])) {
            m_devices.reportRoute(answer.device, destination,
                                  answer.routes[static_cast<std::size_t>(destination - 1)]);
        }
    }
    for (const auto& [index, text] : answer.slots) {
        if (index <= m_devices.slotCount(answer.device) && atLeast(view.slots[index])) {
            applySlot(answer.device, index, text);
        }
    }
    view.lastSequence = std::max(view.lastSequence, sequence);
    m_devices.setInSync(answer.device, true);
}

void facility_viewer::setGone(slot_address slot, bool gone) {
    const std::pair<int, int> key{slot.device, slot.index};
    const auto forced = m_forced.find(key);
    if (gone == (forced != m_forced.end())) return;
    if (gone) {
        m_forced.emplace(key, m_devices.slot(slot.device, slot.index));
        m_devices.reportSlot(slot.device, slot.index, "");
        return;
    }
    const std::string kept = forced->second;
    m_forced.erase(forced);
    m_devices.reportSlot(slot.device, slot.index, kept);
}

void facility_viewer::applySlot(int device, int index, const std::string& text) {
    if (const auto forced = m_forced.find({device, index}); forced != m_forced.end()) {
        forced->second = text;
        return;
    }
    m_devices.reportSlot(device, index, text);
}

void facility_viewer::forgetKept(int device) {
    for (auto& [slot, kept] : m_forced) {
        if (slot.first == device) kept.clear();
    }
}

void facility_viewer::askSync(int device) {
    facility_command command;
    command.kind = facility_command::op::sync;
    send(device, std::move(command));
}

void facility_viewer::send(int device, facility_command command) {
    command.host = m_host;
    command.workstation = m_workstation;
    shared_topic topic;
    topic.kind = topic_kind::command;
    topic.facility = m_name;
    topic.device = device;
    m_publish(topicText(topic), commandPayload(command), false);
}

void facility_viewer::route(int device, int source, int destination, const route_origin& origin) {
    facility_command command;
    command.kind = facility_command::op::route;
    command.source = source;
    command.destination = destination;
    command.panel = origin.panel;
    send(device, std::move(command));
}

void facility_viewer::changeSlot(int device, int index, const std::string& text) {
    facility_command command;
    command.kind = facility_command::op::write;
    command.index = index;
    command.text = text;
    send(device, std::move(command));
}

void facility_viewer::rename(int device, int database, int index, const std::string& name) {
    facility_command command;
    command.kind = facility_command::op::rename;
    command.database = database;
    command.index = index;
    command.text = name;
    send(device, std::move(command));
}
