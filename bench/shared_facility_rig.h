// shared_facility_rig.h: a shared facility in one process for the benchmarks: a real mosquitto
// of the test's own (testing/broker_fixture.h), an owner of a configuration folder's devices and
// viewers of them, each over a real connection to it, as orvo-facility and orvo-host --facility
// run them. The broker's messages reach the owner and each viewer through a work queue of its
// own that the benchmark's thread runs (pump). Beside it, the floor a message through the broker
// stands on, measured in the same run: a publish to a subscriber that publishes it back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "facility/devices/facility.h"
#include "facility/shared/broker_credentials.h"
#include "facility/shared/facility_owner.h"
#include "facility/shared/facility_viewer.h"
#include "facility/shared/mqtt_client.h"
#include "platform/win32/work_queue.h"
#include "testing/broker_fixture.h"

constexpr const char* kRigFacility = "bench";

// The settings of a connection of account ("facility", "ws1") to broker.
inline mqtt_client::settings rigSettings(const test_broker& broker, const std::string& account,
                                         const std::string& clientId) {
    mqtt_client::settings settings;
    settings.host = "127.0.0.1";
    settings.port = broker.port();
    settings.clientId = clientId;
    settings.account = readBrokerCredentials(broker.credentials(account)).value();
    return settings;
}

// The owner of every device of configFolder, publishing at every connect. What the broker hands
// it waits in its queue for pump.
class rig_owner final {
public:
    rig_owner(const test_broker& broker, const std::string& configFolder)
        : m_devices(configFolder),
          m_client(
              rigSettings(broker, "facility", "bench-owner"),
              [this](mqtt_client::message received) {
                  m_queue.post([this, received] {
                      m_owner->handle(received.topic, received.payload, received.retained);
                  });
              },
              [this](bool connected, const std::string&) {
                  if (connected) m_queue.post([this] { m_owner->publishAll(); });
              }) {
        m_owner = std::make_unique<facility_owner>(
            m_devices, kRigFacility, "bench-owner", facility_owner::newEpoch(),
            [this](const std::string& topic, const std::string& payload, bool retain) {
                m_client.publish(topic, payload, 1, retain);
            });
        for (std::string& pattern : m_owner->subscriptions()) m_client.subscribe(pattern);
    }

    bool start() { return m_client.start().ok(); }
    // Runs what the broker handed over; how much.
    std::size_t pump() { return m_queue.run(100000); }
    facility& devices() { return m_devices; }

private:
    // Declared first, so the connection (which posts to the queue) goes before it.
    work_queue m_queue;
    facility m_devices;
    std::unique_ptr<facility_owner> m_owner;
    mqtt_client m_client;
};

// A viewer of the owner's devices as host wsN of workstation N, on devices (which outlives it).
// What the broker hands it waits in its queue for pump.
class rig_viewer final {
public:
    rig_viewer(const test_broker& broker, facility& devices, int workstation)
        : m_viewer(devices, kRigFacility, "ws" + std::to_string(workstation), workstation,
                   [this](const std::string& topic, const std::string& payload, bool retain) {
                       m_client.publish(topic, payload, 1, retain);
                   }),
          m_client(
              rigSettings(broker, "ws" + std::to_string(workstation),
                          "bench-ws" + std::to_string(workstation)),
              [this](mqtt_client::message received) {
                  m_queue.post(
                      [this, received] { m_viewer.handle(received.topic, received.payload); });
              },
              [this](bool connected, const std::string&) {
                  m_queue.post([this, connected] { m_viewer.connectionChanged(connected); });
              }) {
        for (std::string& pattern : m_viewer.subscriptions()) m_client.subscribe(pattern);
    }

    bool start() { return m_client.start().ok(); }
    // Runs what the broker handed over; how much.
    std::size_t pump() { return m_queue.run(100000); }
    bool resyncing() const { return m_viewer.resyncing(); }

private:
    // Declared first, so the connection (which posts to the queue) goes before it.
    work_queue m_queue;
    facility_viewer m_viewer;
    mqtt_client m_client;
};

// Calls pump until done or ten seconds have passed; done's answer.
inline bool pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < giveUp) pump();
    return done();
}

// Calls pump (which says how much it ran) until it has run nothing for 100 ms: what was
// published at a connect is through.
inline void settle(const std::function<std::size_t()>& pump) {
    auto lastRan = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - lastRan < std::chrono::milliseconds(100)) {
        if (pump() > 0) lastRan = std::chrono::steady_clock::now();
    }
}

// The mean of rounds round trips through broker, in microseconds: a QoS 1 publish from one
// connection to a second subscribed to it, which publishes it back to the first (on liveness
// topics of a facility of their own, the topics the hosts' accounts may write). A negative value
// when the connections do not come up.
inline double brokerRoundTripMicros(const test_broker& broker, int rounds) {
    std::mutex mutex;
    std::condition_variable changed;
    int connected = 0;
    int answered = 0;
    std::unique_ptr<mqtt_client> echo;
    const auto onConnect = [&](bool up, const std::string&) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (up) ++connected;
        changed.notify_all();
    };
    mqtt_client asker(
        rigSettings(broker, "ws1", "bench-asker"),
        [&](mqtt_client::message) {
            const std::lock_guard<std::mutex> lock(mutex);
            ++answered;
            changed.notify_all();
        },
        onConnect);
    echo = std::make_unique<mqtt_client>(
        rigSettings(broker, "ws2", "bench-echo"),
        [&echo](mqtt_client::message received) {
            echo->publish("orvo/floor/host/ws2/online", received.payload, 1, false);
        },
        onConnect);
    asker.subscribe("orvo/floor/host/ws2/online");
    echo->subscribe("orvo/floor/host/ws1/online");
    const auto waitFor = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, done);
    };
    if (!asker.start().ok() || !echo->start().ok() ||
        !waitFor(std::chrono::seconds(10), [&] { return connected == 2; })) {
        return -1;
    }
    const auto roundTrip = [&](std::chrono::milliseconds limit) {
        int expected = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            expected = answered + 1;
        }
        asker.publish("orvo/floor/host/ws1/online", "{\"online\":true}", 1, false);
        return waitFor(limit, [&] { return answered >= expected; });
    };
    // The subscriptions are made after the connect: the first answer shows both are.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!roundTrip(std::chrono::milliseconds(50))) {
        if (std::chrono::steady_clock::now() > settled) return -1;
    }
    // A late answer of the settling rounds would count as one of these.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < rounds; ++n) {
        if (!roundTrip(std::chrono::seconds(10))) return -1;
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / rounds;
}
