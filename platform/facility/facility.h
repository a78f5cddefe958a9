// facility.h: the simulated devices of one configuration folder, the stand-in for the routers,
// infodrivers, lock and status infodrivers and packagers of a real facility. The panel host
// performs the device commands of its components on it (SD, RN, RI, RM, RR, RP, RU, RC, IR, IP,
// IU, IW), and later the comms-server stand-in serves its clients from it, so every client sees
// the one state.
//
// Instances come from instances.xml (name, device number, offset, type, further attributes);
// each device named there has its dev_NNN.ini (database sizes, name database files). Every device
// keeps a crosspoint per destination (routers), text slots (infodrivers) and its name databases.
// Bad files give an empty device and one debug line; out-of-range numbers are ignored with one
// debug line. Single-threaded: the host's thread calls everything, listeners included.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct instance_entry {
    std::string name;
    int device = 0;
    int offset = 0;
    std::string type;  // "router", "infodriver", ... as the file says
    std::map<std::string, std::string>
        attributes;  // every attribute of the element, these included
};

// A client of the facility: the panel host (for each of its components) or a comms-server
// client. Called on the facility's thread after the change is made; a listener may call back
// into the facility, and must not throw.
class facility_listener {
public:
    virtual ~facility_listener() = default;
    // A registered or polled destination of router device now carries source (info; text
    // empty), or a registered or polled slot of an infodriver holds text (info 0).
    virtual void revertive(int device, int index, int info, const std::string& text) = 0;
    // Entry index of database on device now reads text; sent to every listener registered for
    // anything on that device.
    virtual void databaseChanged(int device, int database, int index, const std::string& text) = 0;
};

class facility final {
public:
    // The largest database or slot range a device may have; a file that asks for more gets this
    // many and one debug line.
    static constexpr int kMaxSize = 65536;

    // Reads the configuration folder (a Windows-form or POSIX path, mapped as every file path
    // is). A missing folder gives a facility without devices and one debug line.
    explicit facility(std::string configFolder);
    ~facility();
    facility(const facility&) = delete;
    facility& operator=(const facility&) = delete;

    // SD: the instance called name; nullopt when there is none.
    std::optional<instance_entry> instance(std::string_view name) const;
    const std::vector<instance_entry>& instances() const;

    // RN: entry index of database on device; nullopt when the entry has no name.
    std::optional<std::string> name(int device, int database, int index) const;
    // RI: the first index whose entry reads name exactly; 0 when none.
    int indexOf(int device, int database, std::string_view name) const;
    // RM: sets the entry, tells every listener of the device, and writes it back to the
    // database file, keeping the rest of the file byte for byte. False (nothing changed) for an
    // unknown device or an index out of range, or a name the file cannot hold.
    bool rename(int device, int database, int index, std::string_view name);
    // DatabaseSize_<database> of the device, at most kMaxSize; 0 when unknown.
    int databaseSize(int device, int database) const;

    // RC, and a route made at the router itself: destination now carries source; the listeners
    // registered for it hear of it. False for an unknown device or a number out of range.
    bool route(int device, int source, int destination);
    // The source routed to destination; 0 when none or unknown.
    int routedSource(int device, int destination) const;

    // IW, and a slot changed at the device itself; the listeners registered for it hear of it.
    bool writeSlot(int device, int index, std::string_view text);
    // The text of a slot; empty when never written or unknown.
    std::string slot(int device, int index) const;

    // RR and IR: listener hears of changes of first to last on device; without add, its earlier
    // ranges on that device (of that kind) are replaced. RU and IU drop all of them on device.
    void registerRouter(facility_listener* listener, int device, int first, int last, bool add);
    void registerInfo(facility_listener* listener, int device, int first, int last, bool add);
    void unregisterRouter(facility_listener* listener, int device);
    void unregisterInfo(facility_listener* listener, int device);
    // RP and IP: listener hears the current value of each of first to last at once.
    void pollRouter(facility_listener* listener, int device, int first, int last);
    void pollInfo(facility_listener* listener, int device, int first, int last);
    // Forgets every registration of listener; call it before the listener goes.
    void removeListener(facility_listener* listener);

private:
    struct state;
    std::unique_ptr<state> m_state;
};
