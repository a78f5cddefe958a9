// facility_owner.h: the owner's side of a shared facility. It publishes the state of every device
// of its facility (crosspoints, slots, names and each device's meta, retained, each message
// stamped with the owner's epoch and the device's next sequence number) and performs the hosts'
// commands on the facility in the order they arrive, so two takes on one destination, or a take
// and a lock, resolve here. orvo-facility runs it; docs/shared_facility.md has the topics.
//
// Single-threaded: the facility's thread calls everything (the broker's messages are handed to
// it); publish is called on that thread too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "facility/devices/facility.h"
#include "facility/shared/shared_messages.h"

class facility_owner final {
public:
    // Hands one message to the broker: QoS 1, retained when retain.
    using publisher =
        std::function<void(const std::string& topic, const std::string& payload, bool retain)>;

    // Owns every device of devices (which must outlive it) as facility name, owner naming it in
    // the meta, epoch new at every start (1 to kMaxJsonInteger). Listens to every change.
    facility_owner(facility& devices, std::string name, std::string owner, std::uint64_t epoch,
                   publisher publish);
    ~facility_owner();
    facility_owner(const facility_owner&) = delete;
    facility_owner& operator=(const facility_owner&) = delete;

    // The subscriptions an owner needs: the hosts' commands, and its devices' own state, so that
    // what the broker retains from an earlier run and this one no longer has is cleared.
    std::vector<std::string> subscriptions() const;
    // Publishes each device's meta and then its whole state: at start, and after every connect,
    // so a broker that lost its retained messages has them again.
    void publishAll();
    // One message from the broker. A command is performed, or refused with an answer to the host
    // that sent it. A retained state message of a topic this owner no longer publishes (a slot
    // emptied before a restart, an entry without a name, a device gone from the configuration)
    // is cleared with an empty retained message (and one debug line), so the broker holds only
    // current state; a state message of this owner's epoch (its own, heard back) is left alone.
    // Anything else, and anything not right, is dropped with one debug line beginning
    // "facility_owner: ".
    void handle(const std::string& topic, std::string_view payload, bool retained = false);

    std::uint64_t epoch() const { return m_epoch; }
    // A random epoch from 1 to kMaxJsonInteger.
    static std::uint64_t newEpoch();

private:
    class change_listener;
    struct device_record {
        std::uint64_t sequence = 0;
        std::set<int> slotsPublished;
    };

    void publishCrosspoint(int device, int destination, int source);
    void publishSlot(int device, int index, const std::string& text);
    void publishName(int device, int database, int index, const std::string& name);
    void publishMeta(int device);
    void perform(int device, const facility_command& command);
    // The topic is one this owner publishes now.
    bool holds(const shared_topic& topic) const;
    // The payload is a state message of kind as this owner publishes it (of its epoch).
    bool isOwn(topic_kind kind, std::string_view payload) const;
    void refuse(const facility_command& command, int device, const std::string& why);
    state_stamp next(int device);
    shared_topic topicOf(topic_kind kind, int device, int index = 0) const;

    facility& m_devices;
    const std::string m_name;
    const std::string m_owner;
    const std::uint64_t m_epoch;
    const publisher m_publish;
    std::map<int, device_record> m_records;
    std::unique_ptr<change_listener> m_crosspoints;
    std::unique_ptr<change_listener> m_slots;
};
