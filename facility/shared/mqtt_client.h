// mqtt_client.h: one connection to the broker, over libmosquitto's own network thread. It
// connects with the program's account and a will, says it is online at every connect (a
// retained message the will replaces when the connection dies), subscribes again to what it was
// given at every connect, and reconnects by itself after the broker went away. Nagle's delay is
// off on the socket (MOSQ_OPT_TCP_NODELAY): without it a small publish waits for the last one's
// acknowledgement, tens of milliseconds on loopback.
//
// Threads: the handlers run on libmosquitto's thread, one at a time, and must not throw or call
// the client's destructor; publish and subscribe may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facility/shared/broker_credentials.h"
#include "platform/win32/result.h"

class mqtt_client final {
public:
    // libmosquitto refuses a keep-alive below 5 s; MQTT's field holds 65535 at most.
    static constexpr int kMinKeepAliveSeconds = 5;
    static constexpr int kMaxKeepAliveSeconds = 65535;
    // The value of --broker-keepalive (orvo-host, orvo-facility): whole seconds from
    // kMinKeepAliveSeconds to kMaxKeepAliveSeconds; why not, naming the option.
    static result<int> parseKeepAlive(std::string_view text);
    struct settings {
        std::string host;
        int port = 1883;
        // Unique on the broker: a second connection with the same id takes the place of the first.
        std::string clientId;
        std::optional<broker_credentials> account;
        // Published retained at QoS 1 at every connect (birth) and by the broker when the
        // connection dies without a goodbye (will); empty topics for none.
        std::string livenessTopic;
        std::string birthPayload;
        std::string willPayload;
        // The broker declares the connection dead after 1.5 times this without a packet (and
        // the will fires): kMinKeepAliveSeconds to kMaxKeepAliveSeconds.
        int keepAliveSeconds = 10;
    };
    struct message {
        std::string topic;
        std::string payload;
        bool retained = false;
    };
    // Each message the broker delivers, in its order.
    using message_handler = std::function<void(message received)>;
    // true once connected (after the birth and the subscriptions went out), false when the
    // connection is lost or refused; refused says why ("not authorised") and is empty otherwise.
    using connection_handler = std::function<void(bool connected, const std::string& refused)>;

    mqtt_client(settings options, message_handler onMessage, connection_handler onConnection);
    // Disconnects cleanly (the will does not fire; the liveness stays as it was last published)
    // and stops the network thread.
    ~mqtt_client();
    mqtt_client(const mqtt_client&) = delete;
    mqtt_client& operator=(const mqtt_client&) = delete;

    // Starts the network thread and the first connect; fails when libmosquitto refuses the
    // settings. A broker that is not there yet is retried, every second at most.
    result<void> start();
    // Queues a publish; false when libmosquitto refuses it at once (too large, not started). A
    // message published while disconnected is lost.
    bool publish(std::string_view topic, std::string_view payload, int qos, bool retain);
    // Subscribes at QoS 1 now and at every later connect.
    void subscribe(std::string pattern);
    // The liveness published at the next connect from now on (a host that changes its mind).
    void setBirth(std::string payload);

private:
    struct state;
    std::unique_ptr<state> m_state;
};
