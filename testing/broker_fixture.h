// broker_fixture.h: a real mosquitto for one test, on a free port of 127.0.0.1, with the
// project's settings (demo/broker/mosquitto.conf), its ACL and accounts made by
// demo/broker/make-accounts.sh, everything in the test's own folder; or on an address of a network
// namespace it runs in (testing/test_network.h). It is stopped by its process id, and may be
// stopped and started again on the same port and persistence file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// Where a test_broker listens: a free port of 127.0.0.1, or MQTT's own port (1883) on address
// inside the network namespace netns, which it then runs in.
struct broker_listener {
    std::string address = "127.0.0.1";
    std::string netns;
};

class test_broker final {
public:
    // Makes the accounts (facility, ws1 to wsHosts) and the configuration in folder, and starts
    // the broker; throws when it does not listen within ten seconds.
    test_broker(const std::filesystem::path& folder, int hosts, broker_listener where = {});
    // Stops it, when it runs.
    ~test_broker();
    test_broker(const test_broker&) = delete;
    test_broker& operator=(const test_broker&) = delete;

    const std::string& address() const { return m_where.address; }
    int port() const { return m_port; }
    // mqtt://ADDRESS:PORT/name
    std::string facilityAddress(const std::string& name) const;
    // The credentials file of account ("facility", "ws1").
    std::filesystem::path credentials(const std::string& account) const;

    // SIGTERM and a wait for its exit, so the persistence file is written.
    void stop();
    // Starts it again on the same port; throws as the constructor does.
    void start();

private:
    std::filesystem::path m_folder;
    broker_listener m_where;
    int m_port = 0;
    pid_t m_pid = -1;
};
