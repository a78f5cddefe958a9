// videohub_hub.h: the state of one Videohub as the protocol shows it (sizes, labels, routes and
// locks, 0-based ports) and what a hub says about it: the dump a connection gets, the blocks an
// update sends, the answer to a client's block. The simulator keeps its hub in one; the server of
// orvo-host keeps a mirror of the router it exposes. Single-threaded: its owner's thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "facility/videohub/videohub_reader.h"

// What a hub is, as its VIDEOHUB DEVICE block says.
struct videohub_model {
    // "2.3" to "2.8": the blocks and fields the dump has follow it (docs/videohub.md).
    std::string version = "2.8";
    std::string modelName = "Blackmagic Smart Videohub 12 x 12";
    std::string friendlyName = "Videohub";
    std::string uniqueId = "7C2E0D000000";
    int inputs = 12;
    int outputs = 12;
    int monitoringOutputs = 0;
};

// A client's block as the hub takes it: either refused (NAK), or accepted with what it asks.
struct videohub_request {
    bool accepted = false;
    // The text of the block asked for (a header alone), sent after the ACK.
    std::string asked;
    std::vector<std::pair<int, int>> routes;            // output, input
    std::vector<std::pair<int, int>> monitoringRoutes;  // monitoring output, input
    std::vector<std::pair<int, char>> locks;            // output, 'O', 'U' or 'F'
    std::vector<std::pair<int, std::string>> inputLabels;
    std::vector<std::pair<int, std::string>> outputLabels;
};

class videohub_hub final {
public:
    // Lock owners: nobody, or somebody who is none of this hub's connections (a panel of ours);
    // connections are numbered from 1.
    static constexpr int kNobody = 0;
    static constexpr int kElsewhere = -1;

    // Every label "Input N" / "Output N", every output on input 0 (monitoring outputs too),
    // nothing locked, the device present.
    explicit videohub_hub(videohub_model model);

    const videohub_model& model() const { return m_model; }
    // Whether the version has the fields and blocks of that version on ("2.7" and later have
    // CONFIGURATION and END PRELUDE).
    bool versionAtLeast(int minor) const;

    // The whole dump a new connection gets: the preamble, the device, and while the device is
    // present its labels, locks as connection sees them, routing and the rest its version has.
    std::string dump(int connection) const;
    // The blocks after the preamble, as a hub sends them again when its device comes back.
    std::string dumpAfterPreamble(int connection) const;

    // Checks a client's block: NAK (accepted false) for a route or lock on an output another
    // connection (or kElsewhere) locked, a port out of range, a line that is not "N value", an
    // unknown block (when nakUnknown), anything but PING while the device is away. Changes
    // nothing: the owner applies what it accepts.
    videohub_request check(const videohub_block& block, int connection, bool nakUnknown) const;

    // Changes; each returns whether it changed anything.
    bool setRoute(int output, int input);
    bool setMonitoringRoute(int output, int input);
    bool setInputLabel(int input, std::string label);
    bool setOutputLabel(int output, std::string label);
    // owner: kNobody, kElsewhere or a connection.
    bool setLockOwner(int output, int owner);
    // Every lock of connection goes (it closed).
    std::vector<int> dropLocksOf(int connection);
    bool setPresent(bool present);

    bool isPresent() const { return m_present; }
    int route(int output) const { return m_routes.at(static_cast<std::size_t>(output)); }
    int lockOwner(int output) const { return m_locks.at(static_cast<std::size_t>(output)); }
    const std::string& inputLabel(int input) const {
        return m_inputLabels.at(static_cast<std::size_t>(input));
    }
    const std::string& outputLabel(int output) const {
        return m_outputLabels.at(static_cast<std::size_t>(output));
    }

    // The blocks of an update, holding only the ports given.
    std::string routesText(const std::vector<int>& outputs) const;
    std::string monitoringRoutesText(const std::vector<int>& outputs) const;
    std::string locksText(const std::vector<int>& outputs, int connection) const;
    std::string inputLabelsText(const std::vector<int>& inputs) const;
    std::string outputLabelsText(const std::vector<int>& outputs) const;

private:
    // The text of the block header names for connection, empty for a block the hub has not.
    std::string blockText(const std::string& header, int connection) const;

    videohub_model m_model;
    bool m_present = true;
    std::vector<int> m_routes;
    std::vector<int> m_monitoringRoutes;
    std::vector<int> m_locks;
    std::vector<std::string> m_inputLabels;
    std::vector<std::string> m_outputLabels;
    std::vector<std::string> m_monitoringLabels;
};

// Every port from 0 to count - 1, for a whole block.
std::vector<int> allPorts(int count);
