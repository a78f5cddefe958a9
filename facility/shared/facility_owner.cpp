#include "facility/shared/facility_owner.h"

#include <random>

#include "platform/win32/debug_output.h"

// Hears one kind of change (crosspoints or slots, names with the slots) and publishes it.
class facility_owner::change_listener final : public facility_listener {
public:
    enum class what { crosspoints, slots };
    change_listener(facility_owner& owner, what kind) : m_owner(owner), m_kind(kind) {}

    void revertive(int device, int index, int info, const std::string& text) override {
        if (m_kind == what::crosspoints) {
            m_owner.publishCrosspoint(device, index, info);
        } else {
            m_owner.publishSlot(device, index, text);
        }
    }
    void databaseChanged(int device, int database, int index, const std::string& text) override {
        if (m_kind == what::slots) m_owner.publishName(device, database, index, text);
    }

private:
    facility_owner& m_owner;
    const what m_kind;
};

std::uint64_t facility_owner::newEpoch() {
    std::random_device source;
    std::uniform_int_distribution<std::uint64_t> pick(1, kMaxJsonInteger);
    return pick(source);
}

facility_owner::facility_owner(facility& devices, std::string name, std::string owner,
                               std::uint64_t epoch, publisher publish)
    : m_devices(devices),
      m_name(std::move(name)),
      m_owner(std::move(owner)),
      m_epoch(epoch),
      m_publish(std::move(publish)),
      m_crosspoints(std::make_unique<change_listener>(*this, change_listener::what::crosspoints)),
      m_slots(std::make_unique<change_listener>(*this, change_listener::what::slots)) {
    for (const instance_entry& instance : m_devices.instances()) {
        const int device = instance.device;
        if (device == 0 || m_records.contains(device)) continue;
        m_records[device];
        m_devices.registerInfo(m_slots.get(), device, 1, m_devices.slotCount(device), false);
        if (m_devices.isRouter(device)) {
            m_devices.registerRouter(m_crosspoints.get(), device, 1,
                                     m_devices.destinationCount(device), false);
        }
    }
}

facility_owner::~facility_owner() {
    m_devices.removeListener(m_crosspoints.get());
    m_devices.removeListener(m_slots.get());
}

shared_topic facility_owner::topicOf(topic_kind kind, int device, int index) const {
    shared_topic topic;
    topic.kind = kind;
    topic.facility = m_name;
    topic.device = device;
    topic.index = index;
    return topic;
}

state_stamp facility_owner::next(int device) { return {m_epoch, ++m_records.at(device).sequence}; }

void facility_owner::publishAll() {
    // The meta first: a viewer hears of a new epoch before any state of it.
    for (const auto& entry : m_records) publishMeta(entry.first);
    for (auto& entry : m_records) {
        const int device = entry.first;
        for (int destination = 1; destination <= m_devices.destinationCount(device);
             ++destination) {
            publishCrosspoint(device, destination, m_devices.routedSource(device, destination));
        }
        std::set<int> written = entry.second.slotsPublished;
        m_devices.visitState([](int, int, int) {},
                             [&written, device](int number, int index, const std::string&) {
                                 if (number == device) written.insert(index);
                             });
        for (const int index : written) publishSlot(device, index, m_devices.slot(device, index));
        for (int database = 0; database < facility::kDatabaseCount; ++database) {
            for (int index = 1; index <= m_devices.databaseSize(device, database); ++index) {
                if (const auto name = m_devices.name(device, database, index)) {
                    publishName(device, database, index, *name);
                }
            }
        }
    }
}

void facility_owner::publishCrosspoint(int device, int destination, int source) {
    m_publish(topicText(topicOf(topic_kind::crosspoint, device, destination)),
              crosspointPayload({next(device), source, {}}), true);
}

void facility_owner::publishSlot(int device, int index, const std::string& text) {
    const bool isNew = m_records.at(device).slotsPublished.insert(index).second;
    m_publish(topicText(topicOf(topic_kind::slot, device, index)),
              slotPayload({next(device), 0, text}), true);
    // The meta counts the slot topics, so a viewer knows when it has them all.
    if (isNew) publishMeta(device);
}

void facility_owner::publishName(int device, int database, int index, const std::string& name) {
    shared_topic topic = topicOf(topic_kind::name, device, index);
    topic.database = database;
    m_publish(topicText(topic), namePayload({next(device), 0, name}), true);
}

void facility_owner::publishMeta(int device) {
    device_meta meta;
    meta.stamp = next(device);
    meta.owner = m_owner;
    meta.destinations = m_devices.destinationCount(device);
    meta.sources = m_devices.databaseSize(device, 0);
    meta.slots = static_cast<int>(m_records.at(device).slotsPublished.size());
    m_publish(topicText(topicOf(topic_kind::meta, device)), metaPayload(meta), true);
}

std::vector<std::string> facility_owner::subscriptions() const {
    return {topicPattern(m_name, "cmd/+"), topicPattern(m_name, "dev/#")};
}

bool facility_owner::holds(const shared_topic& topic) const {
    const auto record = m_records.find(topic.device);
    if (record == m_records.end()) return false;
    const int device = topic.device;
    switch (topic.kind) {
        case topic_kind::crosspoint:
            return topic.index <= m_devices.destinationCount(device);
        case topic_kind::slot:
            return record->second.slotsPublished.contains(topic.index);
        case topic_kind::name:
            return topic.database < facility::kDatabaseCount &&
                   m_devices.name(device, topic.database, topic.index).has_value();
        default:
            return true;
    }
}

bool facility_owner::isOwn(topic_kind kind, std::string_view payload) const {
    std::string why;
    std::optional<state_stamp> stamp;
    switch (kind) {
        case topic_kind::crosspoint:
            if (const auto value = readCrosspoint(payload, why)) stamp = value->stamp;
            break;
        case topic_kind::slot:
            if (const auto value = readSlot(payload, why)) stamp = value->stamp;
            break;
        case topic_kind::name:
            if (const auto value = readName(payload, why)) stamp = value->stamp;
            break;
        case topic_kind::meta:
            if (const auto value = readMeta(payload, why)) stamp = value->stamp;
            break;
        default:
            return readLiveness(payload, why).has_value();
    }
    return stamp && stamp->epoch == m_epoch;
}

void facility_owner::handle(const std::string& topic, std::string_view payload, bool retained) {
    std::string why;
    const std::optional<shared_topic> parsed = parseTopic(topic, why);
    const bool state = parsed && parsed->facility == m_name &&
                       parsed->kind != topic_kind::command && parsed->kind != topic_kind::reply &&
                       parsed->kind != topic_kind::host_online;
    // Kept from an earlier run, or this owner's own heard back as it publishes it.
    if (state && retained && !payload.empty()) {
        if (holds(*parsed)) return;
        debugLine("facility_owner: cleared " + topic + ": no longer held");
        m_publish(topic, std::string(), true);
        return;
    }
    if (state && (payload.empty() || isOwn(parsed->kind, payload))) return;
    if (!parsed || parsed->facility != m_name || parsed->kind != topic_kind::command) {
        debugLine("facility_owner: dropped " + topic + ": " +
                  (parsed ? std::string("not a command of facility ") + m_name : why));
        return;
    }
    const std::optional<facility_command> command = readCommand(payload, why);
    if (!command) {
        debugLine("facility_owner: dropped " + topic + ": " + why);
        return;
    }
    if (!m_records.contains(parsed->device)) {
        refuse(*command, parsed->device, "no device " + std::to_string(parsed->device));
        return;
    }
    perform(parsed->device, *command);
}

void facility_owner::perform(int device, const facility_command& command) {
    switch (command.kind) {
        case facility_command::op::route:
            if (!m_devices.take({command.workstation, command.panel}, device, command.source,
                                command.destination)) {
                refuse(command, device,
                       "no source " + std::to_string(command.source) + " or destination " +
                           std::to_string(command.destination));
            }
            return;
        case facility_command::op::write:
            if (!m_devices.writeSlot(device, command.index, command.text)) {
                refuse(command, device, "no slot " + std::to_string(command.index));
            }
            return;
        case facility_command::op::rename:
            if (!m_devices.rename(device, command.database, command.index, command.text)) {
                refuse(command, device,
                       "cannot rename entry " + std::to_string(command.index) + " of database " +
                           std::to_string(command.database));
            }
            return;
        case facility_command::op::sync: {
            sync_answer answer;
            answer.device = device;
            answer.stamp = {m_epoch, m_records.at(device).sequence};
            for (int destination = 1; destination <= m_devices.destinationCount(device);
                 ++destination) {
                answer.routes.push_back(m_devices.routedSource(device, destination));
            }
            for (const int index : m_records.at(device).slotsPublished) {
                answer.slots.emplace_back(index, m_devices.slot(device, index));
            }
            shared_topic topic = topicOf(topic_kind::reply, device);
            topic.host = command.host;
            m_publish(topicText(topic), replyPayload({std::move(answer), device, {}}), false);
            return;
        }
    }
}

void facility_owner::refuse(const facility_command& command, int device, const std::string& why) {
    debugLine("facility_owner: refused a command of " + command.host + " on device " +
              std::to_string(device) + ": " + why);
    shared_topic topic = topicOf(topic_kind::reply, device);
    topic.host = command.host;
    m_publish(topicText(topic), replyPayload({std::nullopt, device, why}), false);
}
