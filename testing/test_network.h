// test_network.h: machines of a test's own, where it runs as root: a network namespace (ip netns)
// for each, with its own address on one bridge. The bridge sits in a namespace of its own too, so
// nothing of it shows outside the test, and the names carry the test's process id, so parallel
// runs never meet. Deleting a namespace deletes its links and nft tables with it, so the
// destructor leaves nothing behind, whatever the test did.
#pragma once

#include <optional>
#include <string>
#include <vector>

class test_network final {
public:
    // One machine for each of names, at 10.77.0.1, .2, ... in their order; why() says what
    // refused them.
    explicit test_network(const std::vector<std::string>& names);
    ~test_network();
    test_network(const test_network&) = delete;
    test_network& operator=(const test_network&) = delete;

    // Empty once the machines are up; otherwise one line: why a test cannot have them here.
    const std::string& why() const { return m_why; }

    std::string netns(const std::string& machine) const;
    std::string address(const std::string& machine) const;
    // The words that run a program on machine, put before its own (ip netns exec NAME).
    std::vector<std::string> runOn(const std::string& machine) const;
    // Drops every packet into and out of machine (an nft table of its own), or lets them pass
    // again; false when nft fails.
    bool cut(const std::string& machine);
    bool heal(const std::string& machine);

private:
    // Runs command to its end; its output when it fails, nothing when it succeeds.
    static std::optional<std::string> failure(const std::vector<std::string>& command);
    int indexOf(const std::string& machine) const;

    std::string m_prefix;
    std::vector<std::string> m_names;
    std::vector<std::string> m_made;  // the namespaces to delete
    std::string m_why;
};
