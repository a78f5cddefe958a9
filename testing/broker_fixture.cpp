#include "testing/broker_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// A port the kernel hands out now; the broker binds it a moment later.
int freePort() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    close(listener);
    return ntohs(address.sin_port);
}

bool accepts(const broker_listener& where, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, where.address.c_str(), &address.sin_addr) != 1) return false;
    bool connected = false;
    const auto tryConnect = [&] {
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        // A connect that hangs (an address nobody answers) must not outlast the start's wait.
        const timeval limit{1, 0};
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(client);
    };
    if (where.netns.empty()) {
        tryConnect();
        return connected;
    }
    // A thread of its own enters the namespace, so the test's threads stay where they are.
    std::thread inside([&] {
        const int space = open(("/run/netns/" + where.netns).c_str(), O_RDONLY | O_CLOEXEC);
        if (space >= 0 && setns(space, CLONE_NEWNET) == 0) tryConnect();
        if (space >= 0) close(space);
    });
    inside.join();
    return connected;
}

std::string wholeFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

test_broker::test_broker(const std::filesystem::path& folder, int hosts, broker_listener where)
    : m_folder(folder / "broker"),
      m_where(std::move(where)),
      m_port(m_where.netns.empty() ? freePort() : 1883) {
    std::filesystem::create_directories(m_folder);
    const std::string accounts = std::string(ORVO_BROKER_FILES) + "/make-accounts.sh '" +
                                 (m_folder / "accounts").string() + "' " + std::to_string(hosts);
    if (std::system(accounts.c_str()) != 0) throw std::runtime_error("make-accounts.sh failed");
    // mosquitto started as root takes the user named here, who owns the password file.
    const passwd* user = getpwuid(getuid());
    std::ofstream config(m_folder / "mosquitto.conf");
    config << wholeFile(std::string(ORVO_BROKER_FILES) + "/mosquitto.conf") << "user "
           << (user != nullptr ? user->pw_name : "root") << "\nlistener " << m_port << " "
           << m_where.address << "\npassword_file " << (m_folder / "accounts" / "passwd").string()
           << "\nacl_file " << ORVO_BROKER_FILES << "/acl\npersistence_location "
           << m_folder.string() << "/\nlog_dest file " << (m_folder / "log").string() << "\n";
    config.close();
    start();
}

test_broker::~test_broker() { stop(); }

std::string test_broker::facilityAddress(const std::string& name) const {
    return "mqtt://" + m_where.address + ":" + std::to_string(m_port) + "/" + name;
}

std::filesystem::path test_broker::credentials(const std::string& account) const {
    return m_folder / "accounts" / (account + ".credentials");
}

void test_broker::start() {
    const std::string config = (m_folder / "mosquitto.conf").string();
    std::vector<const char*> arguments;
    if (!m_where.netns.empty()) arguments = {"ip", "netns", "exec", m_where.netns.c_str()};
    for (const char* word : {"mosquitto", "-c", config.c_str()}) arguments.push_back(word);
    arguments.push_back(nullptr);
    // ip netns exec becomes mosquitto itself, so m_pid is the broker's either way.
    if (posix_spawnp(&m_pid, arguments.front(), nullptr, nullptr,
                     const_cast<char**>(arguments.data()), environ) != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start mosquitto");
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts(m_where, m_port)) {
        int status = 0;
        const bool ended = waitpid(m_pid, &status, WNOHANG) == m_pid;
        if (ended || std::chrono::steady_clock::now() > giveUp) {
            // The destructor does not run after a throw from the constructor.
            if (!ended) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
            throw std::runtime_error("mosquitto does not listen on port " + std::to_string(m_port) +
                                     ": " + wholeFile(m_folder / "log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void test_broker::stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}
