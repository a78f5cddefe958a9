// facility_viewer.h: a host's side of a shared facility. Every device of the host's facility
// becomes a device_link: a station's take, slot write or rename goes to the owner as a command,
// and the facility changes only as the owner's retained state says, so a take's revertive comes
// from the owner's answer, never from the request. A device is out of sync (no revertives, no
// poll answers) from each connect until the viewer holds, for the owner's epoch, the state of
// every destination and every slot the device's meta counts, or the owner's answer to a sync;
// a new epoch (the owner started again) drops the device's state; a gap in the sequence asks for
// a sync. Liveness reaches the status slots as the status displays read them: while a device's
// owner is gone (its will fired) the device's driver status slot (driverStatusSlot) reads empty,
// no driver running, and while a host is gone its slot of every workstation status device reads
// empty; what the owner says of those slots meanwhile is kept and shown once they are back.
// orvo-host --facility runs it.
//
// Single-threaded: the facility's thread calls everything (the broker's messages are handed to
// it); publish is called on that thread too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "facility/devices/facility.h"
#include "facility/shared/shared_messages.h"

class facility_viewer final : public device_link {
public:
    using publisher =
        std::function<void(const std::string& topic, const std::string& payload, bool retain)>;

    // Links every device of devices (which must outlive it) to facility name as host (its
    // account, "ws1") of workstation; every device starts out of sync.
    facility_viewer(facility& devices, std::string name, std::string host, int workstation,
                    publisher publish);
    // Unlinks the devices; they keep what they hold.
    ~facility_viewer() override;
    facility_viewer(const facility_viewer&) = delete;
    facility_viewer& operator=(const facility_viewer&) = delete;

    // The subscriptions a viewer needs: every device's state and liveness, every host's
    // liveness, and its replies.
    std::vector<std::string> subscriptions() const;
    // Connected: every device resyncs (asks the owner for a sync too); lost: every device goes
    // out of sync and keeps what it holds until the broker says otherwise.
    void connectionChanged(bool connected);
    // One message from the broker; anything not right is dropped with one debug line beginning
    // "facility_viewer: ". An empty payload on a state or liveness topic is the owner clearing
    // what the broker retained, and changes nothing.
    void handle(const std::string& topic, std::string_view payload);

    // True while any device is out of sync: the page says "resyncing".
    bool resyncing() const;
    // The device's owner is connected, as its liveness says; false before the viewer heard it.
    bool ownerOnline(int device) const;

    // The take goes to the owner with the panel that asked, for the owner's record of takes.
    void route(int device, int source, int destination, const route_origin& origin) override;
    void changeSlot(int device, int index, const std::string& text) override;
    void rename(int device, int database, int index, const std::string& name) override;

private:
    struct device_view {
        std::uint64_t epoch = 0;
        std::optional<device_meta> meta;
        // The sequence number of the last message applied for each destination, slot and name.
        std::map<int, std::uint64_t> crosspoints;
        std::map<int, std::uint64_t> slots;
        std::map<std::pair<int, int>, std::uint64_t> names;
        // What the broker delivered since the last connect, for the count that brings a device
        // into sync.
        std::set<int> crosspointsHeard;
        std::set<int> slotsHeard;
        std::uint64_t lastSequence = 0;
        bool online = false;
    };

    void handleState(const shared_topic& topic, std::string_view payload, const std::string& name);
    void handleMeta(int device, const device_meta& meta);
    void handleSync(const sync_answer& answer);
    // A new epoch: the device's state is dropped and read afresh.
    void adoptEpoch(int device, device_view& view, std::uint64_t epoch);
    // In sync once every destination and slot of the meta has been heard.
    void checkComplete(int device, device_view& view);
    void askSync(int device);
    // Liveness: a slot forced empty while what it reports on is gone, or given back.
    void setGone(slot_address slot, bool gone);
    // A slot's text from the owner: shown, or kept while the slot is forced empty.
    void applySlot(int device, int index, const std::string& text);
    // A new epoch of device: what was kept of its forced slots is no longer the owner's.
    void forgetKept(int device);
    void send(int device, facility_command command);
    void drop(const std::string& topic, const std::string& why) const;

    facility& m_devices;
    const std::string m_name;
    const std::string m_host;
    const int m_workstation;
    const publisher m_publish;
    std::map<int, device_view> m_views;
    // The driver status slots that report on each device, and the workstation status devices.
    std::map<int, std::vector<slot_address>> m_driverStatus;
    std::vector<int> m_workstationStatus;
    // The slots forced empty, each with the owner's latest text for it.
    std::map<std::pair<int, int>, std::string> m_forced;
};
