// broker_fixture.h: a real mosquitto for one test, on a free port of 127.0.0.1, with the
// project's settings (demo/broker/mosquitto.conf), its ACL and accounts made by
// demo/broker/make-accounts.sh, everything in the test's own folder. It is stopped by its process
// id, and may be stopped and started again on the same port and persistence file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

class test_broker final {
public:
    // Makes the accounts (facility, ws1 to wsHosts) and the configuration in folder, and starts
    // the broker; throws when it does not listen within ten seconds.
    test_broker(const std::filesystem::path& folder, int hosts);
    // Stops it, when it runs.
    ~test_broker();
    test_broker(const test_broker&) = delete;
    test_broker& operator=(const test_broker&) = delete;

    int port() const { return m_port; }
    // mqtt://127.0.0.1:PORT/name
    std::string facilityAddress(const std::string& name) const;
    // The credentials file of account ("facility", "ws1").
    std::filesystem::path credentials(const std::string& account) const;

    // SIGTERM and a wait for its exit, so the persistence file is written.
    void stop();
    // Starts it again on the same port; throws as the constructor does.
    void start();

private:
    std::filesystem::path m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
};
