#include "facility/shared/mqtt_client.h"

#include <mosquitto.h>

#include <mutex>

#include "platform/win32/debug_output.h"
#include "protocol/option_values.h"

namespace {

constexpr int kQos = 1;
constexpr unsigned kReconnectMinSeconds = 1;
constexpr unsigned kReconnectMaxSeconds = 4;

void initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

struct mqtt_client::state {
    settings options;
    message_handler onMessage;
    connection_handler onConnection;
    mosquitto* handle = nullptr;
    bool started = false;
    std::mutex mutex;  // subscriptions and birth, which any thread may change
    std::vector<std::string> subscriptions;

    static state& of(void* user) { return *static_cast<state*>(user); }

    static void connected(mosquitto* handle, void* user, int code) {
        state& self = of(user);
        if (code != 0) {
            self.onConnection(false, mosquitto_connack_string(code));
            return;
        }
        std::vector<std::string> patterns;
        std::string birth;
        {
            const std::lock_guard<std::mutex> lock(self.mutex);
            patterns = self.subscriptions;
            birth = self.options.birthPayload;
        }
        if (!self.options.livenessTopic.empty()) {
            mosquitto_publish(handle, nullptr, self.options.livenessTopic.c_str(),
                              static_cast<int>(birth.size()), birth.data(), kQos, true);
        }
        for (const std::string& pattern : patterns) {
            mosquitto_subscribe(handle, nullptr, pattern.c_str(), kQos);
        }
        self.onConnection(true, {});
    }
    static void disconnected(mosquitto*, void* user, int) { of(user).onConnection(false, {}); }
    static void received(mosquitto*, void* user, const mosquitto_message* delivered) {
        message copy;
        copy.topic = delivered->topic;
        copy.payload.assign(static_cast<const char*>(delivered->payload),
                            static_cast<std::size_t>(delivered->payloadlen));
        copy.retained = delivered->retain;
        of(user).onMessage(std::move(copy));
    }
};

result<int> mqtt_client::parseKeepAlive(std::string_view text) {
    const std::optional<unsigned> seconds =
        wholeNumberIn(text, kMinKeepAliveSeconds, kMaxKeepAliveSeconds);
    if (!seconds) {
        return failed{"--broker-keepalive takes seconds from " +
                      std::to_string(kMinKeepAliveSeconds) + " to " +
                      std::to_string(kMaxKeepAliveSeconds) + ", not " + std::string(text)};
    }
    return static_cast<int>(*seconds);
}

mqtt_client::mqtt_client(settings options, message_handler onMessage,
                         connection_handler onConnection)
    : m_state(std::make_unique<state>()) {
    initialiseLibrary();
    m_state->options = std::move(options);
    m_state->onMessage = std::move(onMessage);
    m_state->onConnection = std::move(onConnection);
}

mqtt_client::~mqtt_client() {
    if (m_state->handle == nullptr) return;
    if (m_state->started) {
        mosquitto_disconnect(m_state->handle);
        mosquitto_loop_stop(m_state->handle, true);
    }
    mosquitto_destroy(m_state->handle);
}

result<void> mqtt_client::start() {
    const settings& options = m_state->options;
    // A clean session: a viewer that comes back resyncs from the retained state anyway.
    m_state->handle = mosquitto_new(options.clientId.c_str(), true, m_state.get());
    if (m_state->handle == nullptr) return failed{"libmosquitto cannot make a client"};
    mosquitto* handle = m_state->handle;
    mosquitto_int_option(handle, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(handle, &state::connected);
    mosquitto_disconnect_callback_set(handle, &state::disconnected);
    mosquitto_message_callback_set(handle, &state::received);
    mosquitto_reconnect_delay_set(handle, kReconnectMinSeconds, kReconnectMaxSeconds, true);
    if (options.account) {
        if (mosquitto_username_pw_set(handle, options.account->user.c_str(),
                                      options.account->password.c_str()) != MOSQ_ERR_SUCCESS) {
            return failed{"libmosquitto refuses the broker account"};
        }
    }
    if (!options.livenessTopic.empty() &&
        mosquitto_will_set(handle, options.livenessTopic.c_str(),
                           static_cast<int>(options.willPayload.size()), options.willPayload.data(),
                           kQos, true) != MOSQ_ERR_SUCCESS) {
        return failed{"libmosquitto refuses the will on " + options.livenessTopic};
    }
    if (const int code = mosquitto_loop_start(handle); code != MOSQ_ERR_SUCCESS) {
        return failed{std::string("libmosquitto cannot start its thread: ") +
                      mosquitto_strerror(code)};
    }
    m_state->started = true;
    // A broker that is not there yet is no failure: the thread keeps trying.
    if (const int code = mosquitto_connect_async(handle, options.host.c_str(), options.port,
                                                 options.keepAliveSeconds);
        code != MOSQ_ERR_SUCCESS && code != MOSQ_ERR_ERRNO) {
        return failed{"cannot connect to the broker at " + options.host + ":" +
                      std::to_string(options.port) + ": " + mosquitto_strerror(code)};
    }
    return {};
}

bool mqtt_client::publish(std::string_view topic, std::string_view payload, int qos, bool retain) {
    if (m_state->handle == nullptr) return false;
    const std::string name(topic);
    const int code =
        mosquitto_publish(m_state->handle, nullptr, name.c_str(), static_cast<int>(payload.size()),
                          payload.data(), qos, retain);
    if (code != MOSQ_ERR_SUCCESS && code != MOSQ_ERR_NO_CONN) {
        debugLine("mqtt_client: cannot publish " + name + ": " + mosquitto_strerror(code));
    }
    return code == MOSQ_ERR_SUCCESS;
}

void mqtt_client::subscribe(std::string pattern) {
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->subscriptions.push_back(pattern);
    }
    // Not connected yet: the connect subscribes.
    if (m_state->handle != nullptr) {
        mosquitto_subscribe(m_state->handle, nullptr, pattern.c_str(), kQos);
    }
}

void mqtt_client::setBirth(std::string payload) {
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->options.birthPayload = std::move(payload);
}
