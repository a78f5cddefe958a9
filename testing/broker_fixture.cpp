#include "testing/broker_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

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

bool accepts(int port) {
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
}

std::string wholeFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

test_broker::test_broker(const std::filesystem::path& folder, int hosts)
    : m_folder(folder / "broker"), m_port(freePort()) {
    std::filesystem::create_directories(m_folder);
    const std::string accounts = std::string(ORVO_BROKER_FILES) + "/make-accounts.sh '" +
                                 (m_folder / "accounts").string() + "' " + std::to_string(hosts);
    if (std::system(accounts.c_str()) != 0) throw std::runtime_error("make-accounts.sh failed");
    // mosquitto started as root takes the user named here, who owns the password file.
    const passwd* user = getpwuid(getuid());
    std::ofstream config(m_folder / "mosquitto.conf");
    config << wholeFile(std::string(ORVO_BROKER_FILES) + "/mosquitto.conf") << "user "
           << (user != nullptr ? user->pw_name : "root") << "\nlistener " << m_port
           << " 127.0.0.1\npassword_file " << (m_folder / "accounts" / "passwd").string()
           << "\nacl_file " << ORVO_BROKER_FILES << "/acl\npersistence_location "
           << m_folder.string() << "/\nlog_dest file " << (m_folder / "log").string() << "\n";
    config.close();
    start();
}

test_broker::~test_broker() { stop(); }

std::string test_broker::facilityAddress(const std::string& name) const {
    return "mqtt://127.0.0.1:" + std::to_string(m_port) + "/" + name;
}

std::filesystem::path test_broker::credentials(const std::string& account) const {
    return m_folder / "accounts" / (account + ".credentials");
}

void test_broker::start() {
    const std::string config = (m_folder / "mosquitto.conf").string();
    const char* arguments[] = {"mosquitto", "-c", config.c_str(), nullptr};
    if (posix_spawnp(&m_pid, "mosquitto", nullptr, nullptr, const_cast<char**>(arguments),
                     environ) != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start mosquitto");
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts(m_port)) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid ||
            std::chrono::steady_clock::now() > giveUp) {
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
