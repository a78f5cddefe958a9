// videohub_simulator.h: a Videohub of our own for tests and demos (orvo-videohub-sim), which does
// on purpose what real hubs and real networks do to their clients: writes cut at every byte, CR
// LF and leading blanks, a late ACK, NAK for blocks it does not know, no update for a route that
// changes nothing, its device going away and coming back, falling silent, a reset in the middle
// of a block, and refusing a client past its limit. Its hub lives on the connections' thread;
// every method may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "facility/videohub/videohub_connections.h"
#include "facility/videohub/videohub_hub.h"

struct videohub_simulator_settings {
    // The largest hub made has 288 inputs and outputs (and monitoring outputs).
    static constexpr int kMaxPorts = 288;

    videohub_model model;
    int maxClients = 8;
    videohub_write_shape shape;
    // The ACK of a client's block, with the update that follows it, goes this much later.
    int ackDelayMs = 0;
    bool nakUnknown = false;
    // Answer a route that changes nothing with an ACK and no update (some firmware does).
    bool quietNoOp = false;
};

class videohub_simulator final {
public:
    explicit videohub_simulator(videohub_simulator_settings settings);
    ~videohub_simulator();
    videohub_simulator(const videohub_simulator&) = delete;
    videohub_simulator& operator=(const videohub_simulator&) = delete;

    // Serves on address:port (0: any free one); the port, or why it cannot.
    result<uint16_t> listen(const std::string& address, uint16_t port);

    // The device goes away (every client gets "Device present: false" and nothing more) or
    // comes back (every client gets the dump again but its preamble).
    void setPresent(bool present);
    // The hub stops (or starts again) reading and writing; connections stay open.
    void setSilent(bool silent);
    // Every client gets half of the routing block, then a TCP reset.
    void resetMidBlock();
    // A route made at the hub itself (its front panel): every client hears of it.
    void route(int output, int input);
    // The hub's state now, once what was asked before has been done.
    std::vector<int> routes();
    std::vector<int> lockOwners();
    std::vector<std::string> outputLabels();
    // The blocks the simulator was sent, in order (PING included).
    std::vector<videohub_block> received();

private:
    void take(int connection, const videohub_block& block);
    // Sends what changed to every connection; for asker after delayMs.
    void update(const std::string& routes, const std::vector<int>& locks, const std::string& labels,
                int asker, int delayMs);
    template <typename T>
    T ask(T (videohub_simulator::*read)() const);
    std::vector<int> routesNow() const;
    std::vector<int> locksNow() const;
    std::vector<std::string> labelsNow() const;
    std::vector<videohub_block> receivedNow() const;

    videohub_simulator_settings m_settings;
    videohub_hub m_hub;
    std::vector<int> m_connections;
    std::vector<videohub_block> m_received;
    videohub_connections m_link;
};
