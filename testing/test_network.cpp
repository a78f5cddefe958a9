#include "testing/test_network.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "testing/child_process.h"

namespace {

// The bridge's namespace, beside the machines'.
constexpr const char* kSwitch = "switch";
// The nft table a cut adds to a machine.
constexpr const char* kCutTable = "orvo_cut";

}  // namespace

std::optional<std::string> test_network::failure(const std::vector<std::string>& command) {
    child_process run(command);
    if (run.pid() < 0) return "cannot start " + command.front();
    while (!run.exitStatus()) run.readLine();
    if (*run.exitStatus() == 0) return std::nullopt;
    std::string said = run.output();
    std::replace(said.begin(), said.end(), '\n', ' ');
    return said;
}

test_network::test_network(const std::vector<std::string>& names)
    : m_prefix("orvo-" + std::to_string(getpid()) + "-"), m_names(names) {
    if (geteuid() != 0) {
        m_why = "needs root, for network namespaces (ip netns) and nft";
        return;
    }
    for (const char* tool : {"ip", "nft"}) {
        if (failure({tool, "-V"})) {
            m_why = std::string("needs ") + tool + " (Debian packages iproute2, nftables)";
            return;
        }
    }
    const std::string bridge = m_prefix + kSwitch;
    auto step = [this](const std::vector<std::string>& command) {
        if (!m_why.empty()) return;
        if (const auto said = failure(command)) m_why = "the machines' network refused: " + *said;
    };
    for (const std::string& name : [&] {
             std::vector<std::string> all{bridge};
             for (const std::string& machine : names) all.push_back(m_prefix + machine);
             return all;
         }()) {
        step({"ip", "netns", "add", name});
        if (!m_why.empty()) return;
        m_made.push_back(name);
    }
    step({"ip", "-n", bridge, "link", "add", "br0", "type", "bridge"});
    step({"ip", "-n", bridge, "link", "set", "br0", "up"});
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string port = "p" + std::to_string(i + 1);
        const std::string machine = m_prefix + names[i];
        step({"ip", "-n", bridge, "link", "add", port, "type", "veth", "peer", "name", "eth0",
              "netns", machine});
        step({"ip", "-n", bridge, "link", "set", port, "master", "br0", "up"});
        step({"ip", "-n", machine, "addr", "add", address(names[i]) + "/24", "dev", "eth0"});
        step({"ip", "-n", machine, "link", "set", "eth0", "up"});
        // A machine reaches its own address through its loopback, down in a new namespace.
        step({"ip", "-n", machine, "link", "set", "lo", "up"});
    }
    // A kernel without nf_tables refuses here rather than in the middle of the test.
    if (!names.empty())
        step({"ip", "netns", "exec", m_prefix + names.front(), "nft", "list", "tables"});
}

test_network::~test_network() {
    for (const std::string& name : m_made) failure({"ip", "netns", "delete", name});
}

int test_network::indexOf(const std::string& machine) const {
    const auto found = std::find(m_names.begin(), m_names.end(), machine);
    if (found == m_names.end()) throw std::invalid_argument("no machine " + machine);
    return static_cast<int>(found - m_names.begin());
}

std::string test_network::netns(const std::string& machine) const {
    indexOf(machine);
    return m_prefix + machine;
}

std::string test_network::address(const std::string& machine) const {
    return "10.77.0." + std::to_string(indexOf(machine) + 1);
}

std::vector<std::string> test_network::runOn(const std::string& machine) const {
    return {"ip", "netns", "exec", netns(machine)};
}

bool test_network::cut(const std::string& machine) {
    const std::string table = std::string("table inet ") + kCutTable;
    return !failure(
        {"ip", "netns", "exec", netns(machine), "nft",
         "add " + table + "; add chain inet " + kCutTable +
             " in { type filter hook input priority 0; policy drop; }; add chain inet " +
             kCutTable + " out { type filter hook output priority 0; policy drop; }"});
}

bool test_network::heal(const std::string& machine) {
    return !failure(
        {"ip", "netns", "exec", netns(machine), "nft", "delete", "table", "inet", kCutTable});
}
