// facility.h: the simulated devices of one configuration folder, the stand-in for the routers,
// infodrivers, lock and status infodrivers and packagers of a real facility. The panel host
// performs the device commands of its components on it (SD, RN, RI, RM, RR, RP, RU, RC, IR, IP,
// IU, IW), and later the comms-server stand-in serves its clients from it, so every client sees
// the one state.
//
// Instances come from instances.xml (name, device number, offset, type, further attributes);
// each device named there has its dev_NNN.ini (database sizes, name database files, read by
// platform/namedb). Every device has text slots and its name databases; a router (device_kind)
// keeps a crosspoint per destination too: RR/RP/RC act on crosspoints, IR/IP/IW on slots. Each
// device's crosspoints and slots live behind device_state.h, which every change goes through.
// Bad files give an empty device and one debug line; out-of-range numbers are ignored with one
// debug line beginning "facility::<method> ". Single-threaded: the host's thread calls
// everything, listeners included. Crosspoints and slots outlive a restart of the host through
// facility_state_file.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct instance_entry {
    std::string name;
    int device = 0;  // 0 for an instance without a device of its own (a composite one)
    int offset = 0;
    std::string type;  // "router", "infodriver", ... as the file says
    // Every attribute of the element, these included.
    std::map<std::string, std::string> attributes;
};

// What a device is, from its dev_NNN.ini and the type of its first instance. A device with
// destinations (DatabaseSize_1 above 0) is a router whatever its type says: it keeps a crosspoint
// per destination, and IR on it registers its crosspoints too. Every other device is an
// infodriver of slots; the driver and workstation status ones ("driver_status",
// "workstation_status") and the network link ("network_link") are named by their type.
enum class device_kind { router, infodriver, status, link };

// A range of indexes, first to last.
struct index_range {
    int first = 0;
    int last = 0;
};

// A client of the facility: the panel host (for each of its components) or a comms-server
// client. Called on the facility's thread after the change is made; a listener may call back
// into the facility, and must not throw. A change made inside a call is heard once the changes
// before it have reached every listener, so each listener hears the changes in order.
class facility_listener {
public:
    virtual ~facility_listener() = default;
    // A registered or polled destination of router device now carries source (info; text: the
    // source's name in database 0, or empty), or a registered or polled slot of an infodriver
    // holds text (info 0).
    virtual void revertive(int device, int index, int info, const std::string& text) = 0;
    // Entry index of database on device now reads text; sent to every listener registered for
    // anything on that device.
    virtual void databaseChanged(int device, int database, int index, const std::string& text) = 0;
};

// The external controller of a device: while one is set, the writes of stations to that device's
// slots are handed to it instead of applied, and it decides whether each goes through (with
// changeSlot) or is swallowed. Called on the facility's thread during writeSlot; it may call
// back into the facility, and must not throw.
class facility_controller {
public:
    virtual ~facility_controller() = default;
    virtual void heldWrite(int device, int index, const std::string& text) = 0;
};

// Who asked for a take: the workstation and the panel (its file's name) of the component that
// sent the route, or of the host whose command a shared facility's owner applies.
struct route_origin {
    int workstation = 0;
    std::string panel;
};

// Hears every take the facility is asked for, and every route its devices' owners report, so that
// a record of who routed what (facility/history) can tell a take confirmed from one still waiting.
// Called on the facility's thread before any listener hears of the change; it must not call back
// into the facility, and must not throw.
class take_observer {
public:
    virtual ~take_observer() = default;
    // origin asked that destination of device carry source instead of sourceBefore. applied: the
    // facility made the route at once; false when it went to the device's link, whose owner says
    // later what the device holds (routeReported).
    virtual void taken(const route_origin& origin, int device, int destination, int sourceBefore,
                       int source, bool applied) = 0;
    // The owner of a linked device says destination now carries source.
    virtual void routeReported(int device, int destination, int source) = 0;
};

// A device whose state another process owns (a facility shared over a broker,
// facility/shared): while a device has a link, route, changeSlot (and so writeSlot) and
// rename hand the change to it instead of making it, and the state changes only as the owner
// reports it (reportRoute, reportSlot, reportName). Numbers are checked before the link hears
// them. Called on the facility's thread; it may call back into the facility, and must not throw.
class device_link {
public:
    virtual ~device_link() = default;
    // origin: who asked for a take (empty for a route made at the router itself).
    virtual void route(int device, int source, int destination, const route_origin& origin) = 0;
    virtual void changeSlot(int device, int index, const std::string& text) = 0;
    virtual void rename(int device, int database, int index, const std::string& name) = 0;
};

class facility final {
public:
    // The largest database or slot range a device may have; a file that asks for more gets this
    // many and one debug line.
    static constexpr int kMaxSize = 65536;
    // Databases 0 to kDatabaseCount - 1 of a device are read: those whose DatabaseSize is above 0.
    static constexpr int kDatabaseCount = 10;

    // Reads the configuration folder (a Windows-form or POSIX path, mapped as every file path
    // is). A missing folder gives a facility without devices and one debug line. Devices are
    // the device numbers of instances.xml; each reads its dev_NNN.ini and name databases.
    explicit facility(std::string configFolder);
    ~facility();
    facility(const facility&) = delete;
    facility& operator=(const facility&) = delete;

    const std::string& configFolder() const;

    // SD: the instance called name (exactly; the first of that name); nullopt when there is
    // none. An element without an id, or with a device or offset that is not a number from 0
    // to the int range, is no instance (one debug line at loading).
    std::optional<instance_entry> instance(std::string_view name) const;
    const std::vector<instance_entry>& instances() const;

    // RN: entry index of database on device; nullopt when the entry has no name. Indexes run
    // from 1 to the database's size.
    std::optional<std::string> name(int device, int database, int index) const;
    // name, viewed where the facility keeps it: the view lives until that entry changes.
    std::optional<std::string_view> nameView(int device, int database, int index) const;
    // RI: the first index whose entry reads name exactly; 0 when none.
    int indexOf(int device, int database, std::string_view name) const;
    // RM: sets the entry, tells every listener of the device, and writes it back to the
    // database file, keeping the rest of the file byte for byte. False (nothing changed) for an
    // unknown device or an index out of range, a name the file cannot hold, or a file that
    // cannot be written.
    bool rename(int device, int database, int index, std::string_view name);
    // DatabaseSize_<database> of the device, at most kMaxSize; 0 when unknown.
    int databaseSize(int device, int database) const;

    // The kind of the device; nullopt when unknown.
    std::optional<device_kind> kind(int device) const;
    bool isRouter(int device) const;
    // The crosspoints an IR of slots first to last on device also covers: first to the smaller
    // of last and the router's destinations; nullopt when the device is no router or first is
    // none of its destinations.
    std::optional<index_range> crosspointsOfSlotRange(int device, int first, int last) const;

    // Destinations of the device: its DatabaseSize_1. Sources run from 1 to its DatabaseSize_0
    // (0 clears a destination). 0 when unknown.
    int destinationCount(int device) const;
    // Slots of the device: its largest database size, or kMaxSize when it has no databases (a
    // lock or status infodriver). 0 when unknown.
    int slotCount(int device) const;

    // A route made at the router itself (or restored): destination now carries source; the
    // listeners registered for it hear of it. False for an unknown device or a number out of range.
    bool route(int device, int source, int destination);
    // RC from a station: routes as route does, and the take observer hears of it first, with
    // origin (also when the route goes to the device's link).
    bool take(const route_origin& origin, int device, int source, int destination);
    // Makes observer the one take observer (null ends it); it must be cleared before it goes.
    void setTakeObserver(take_observer* observer);
    // The source routed to destination; 0 when none or unknown.
    int routedSource(int device, int destination) const;

    // IW from a station (a panel, a comms-server client, a driver's client): while the device
    // has a controller the write is handed to it and true is returned, else it is applied as
    // changeSlot applies it. False for an unknown device or slot. Every station's write comes
    // through here, so none passes a controller.
    bool writeSlot(int device, int index, std::string_view text);
    // A slot changed at the device itself (its driver, the simulation, or a write its controller
    // let through); the listeners registered for it hear of it, also when the text is the one the
    // slot already held. Never held. False for an unknown device or slot.
    bool changeSlot(int device, int index, std::string_view text);
    // Makes controller the one controller of device; null ends it. False (nothing changed) for
    // an unknown device. The controller must be cleared before it goes.
    bool setController(int device, facility_controller* controller);
    facility_controller* controller(int device) const;
    // The text of a slot; empty when never written or unknown.
    std::string slot(int device, int index) const;

    // Makes link the one link of device (null ends it): from then on the device's changes go to
    // it (device_link). False for an unknown device. The link must be cleared before it goes.
    bool setLink(int device, device_link* link);
    // What the owner of a linked device says it now holds, made as the device itself would (the
    // listeners hear of it) but never handed to the link. False, with the facility's debug line,
    // for an unknown device or a number out of range.
    bool reportRoute(int device, int destination, int source);
    bool reportSlot(int device, int index, std::string_view text);
    // The name is kept in memory only (the owner wrote its file); listeners hear of it only
    // when it differs from the name held.
    bool reportName(int device, int database, int index, std::string_view name);
    // A device whose state is not known yet (its link resyncs) is out of sync: its changes reach
    // no listener and polls of it are not answered. Coming back in sync, every listener hears the
    // current value of each destination and slot it registered for. A device starts in sync.
    void setInSync(int device, bool inSync);
    bool inSync(int device) const;
    // Some device of a known kind is out of sync: a shared facility's host resyncs.
    bool resyncing() const;
    // Forgets every crosspoint and slot of device (no listener hears of it), as for an owner
    // that started again and whose state is to be read afresh.
    void clearState(int device);

    // Counts every crosspoint and slot change made (route, changeSlot), so a keeper of the state
    // can tell whether anything changed since it last looked.
    std::uint64_t stateRevision() const;
    // Calls onRoute for every destination that carries a source and onSlot for every slot that
    // holds a text (never written and emptied slots are left out), device by device in number
    // order, each in index order. The callbacks must not change the facility.
    void visitState(
        const std::function<void(int device, int destination, int source)>& onRoute,
        const std::function<void(int device, int index, const std::string& text)>& onSlot) const;

    // RR and IR: listener hears of changes of first to last on device; without add, its earlier
    // ranges on that device (of that kind) are replaced. Numbers outside the device are left out
    // with one debug line, yet the listener still counts as registered on the device and hears
    // its database changes (so RR 4096 4096 on a smaller router registers for names only). A
    // listener registered twice for an index hears it once. RU and IU drop all of them on device.
    // An unknown device registers nothing.
    void registerRouter(facility_listener* listener, int device, int first, int last, bool add);
    void registerInfo(facility_listener* listener, int device, int first, int last, bool add);
    void unregisterRouter(facility_listener* listener, int device);
    void unregisterInfo(facility_listener* listener, int device);
    // IR and IU as a station sends them: slots registers as registerInfo does and, on a router,
    // crosspoints registers the crosspointsOfSlotRange of it as registerRouter does (the same
    // listener may be both); unregisterSlots drops both on device.
    void registerSlots(facility_listener* slots, facility_listener* crosspoints, int device,
                       int first, int last, bool add);
    void unregisterSlots(facility_listener* slots, facility_listener* crosspoints, int device);
    // RP and IP: listener hears the current value of each of first to last at once, in order;
    // numbers outside the device are left out with one debug line.
    void pollRouter(facility_listener* listener, int device, int first, int last);
    void pollInfo(facility_listener* listener, int device, int first, int last);
    // Forgets every registration of listener, also one whose changes are still being sent; call
    // it before the listener goes.
    void removeListener(facility_listener* listener);

private:
    struct state;
    std::unique_ptr<state> m_state;
};

// One slot of a device.
struct slot_address {
    int device = 0;
    int index = 0;
};

// Where the driver of the instance called name reports where it runs ("12T,14R"): the slot of
// the instance "status_NAME", its device and its offset as the slot; nullopt when there is none.
std::optional<slot_address> driverStatusSlot(const facility& devices, std::string_view name);
// The devices that hold a slot per workstation number (instances of type "workstation_status"),
// each once, in the order of the instances.
std::vector<int> workstationStatusDevices(const facility& devices);
