#include "apps/orvo-host/host_options.h"

#include <arpa/inet.h>  // for inet_pton

#include <algorithm>
#include <charconv>
#include <system_error>

#include "facility/shared/mqtt_client.h"

const char* const kHostUsage =
    "usage: orvo-host --panels DIR --panel NAME [--config DIR [--system NAME]]\n"
    "                 [--components DIR[:DIR...]]\n"
    "                 [--headless | [--listen ADDRESS:PORT] [--allow-host NAME]...\n"
    "                              [--password-file FILE] [--stylesheet FILE] [--web DIR]\n"
    "                              [--no-input]]\n"
    "                 [--no-vek] [--desktop] [--stuck-limit MS] [--workstation N]\n"
    "                 [--facility mqtt://HOST:PORT/NAME [--broker-credentials FILE]\n"
    "                                                  [--broker-keepalive SECONDS]]\n"
    "                 [--videohub DEVICE=ADDRESS:PORT]...\n"
    "       orvo-host --help\n";

namespace {

// An hour: past that, a call is stuck by any measure.
constexpr unsigned kMaxStuckLimitMs = 3600000;
// The client libraries' highest workstation number (qdCheck's MAX_WORKSTATIONS).
constexpr unsigned kMaxWorkstation = 65535;
// The facility's device numbers fit an int.
constexpr unsigned kMaxDevice = 2147483647;

// text as a whole decimal number from low to high; nullopt for anything else.
std::optional<unsigned> numberIn(std::string_view text, unsigned low, unsigned high) {
    unsigned value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

result<videohub_exposure> parseVideohubExposure(std::string_view text) {
    const std::size_t equals = text.find('=');
    videohub_exposure exposed;
    const std::optional<unsigned> device = numberIn(text.substr(0, equals), 1, kMaxDevice);
    if (!device || equals == std::string_view::npos ||
        !parseListenAddress(text.substr(equals + 1), exposed.address, exposed.port)) {
        return failed{"--videohub takes DEVICE=ADDRESS:PORT, not " + std::string(text)};
    }
    exposed.device = static_cast<int>(*device);
    return exposed;
}

bool parseListenAddress(std::string_view text, std::string& address, uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    unsigned value = 0;
    const auto [end, failure] =
        std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (portText.empty() || failure != std::errc() || end != portText.data() + portText.size() ||
        value > 65535) {
        return false;
    }
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (bracketed) host = host.substr(1, host.size() - 2);
    const std::string candidate(host);
    unsigned char bytes[16];
    const bool valid = bracketed ? inet_pton(AF_INET6, candidate.c_str(), bytes) == 1
                                 : inet_pton(AF_INET, candidate.c_str(), bytes) == 1;
    if (!valid) return false;
    address = candidate;
    port = static_cast<uint16_t>(value);
    return true;
}

std::filesystem::path host_options::systemFolder() const {
    if (config.empty()) return {};
    return std::filesystem::path(config) / system;
}

std::filesystem::path host_options::systemConfigFolder() const {
    if (config.empty()) return {};
    return systemFolder() / "config" / "system";
}

std::filesystem::path facilityFile(const std::filesystem::path& systemFolder) {
    return systemFolder / "config" / "system" / "instances.xml";
}

bool holdsFacility(const std::filesystem::path& systemFolder) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(facilityFile(systemFolder), ignored);
}

result<host_options> parseHostOptions(const std::vector<std::string_view>& args) {
    host_options options;
    bool served = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--help") {
            options.help = true;
            return options;
        }
        if (name == "--headless") {
            options.headless = true;
            continue;
        }
        if (name == "--no-vek") {
            options.vek = false;
            continue;
        }
        if (name == "--desktop") {
            options.desktop = true;
            continue;
        }
        if (name == "--no-input") {
            options.noInput = true;
            served = true;
            continue;
        }
        std::string* value = nullptr;
        if (name == "--panels") value = &options.panels;
        if (name == "--panel") value = &options.panel;
        if (name == "--config") value = &options.config;
        if (name == "--system") value = &options.system;
        if (name == "--components") value = &options.components;
        if (name == "--stylesheet") value = &options.stylesheet;
        if (name == "--web") value = &options.web;
        if (name == "--password-file") value = &options.passwordFile;
        if (name == "--facility") value = &options.facility;
        if (name == "--broker-credentials") value = &options.brokerCredentials;
        std::string listen;
        if (name == "--listen") value = &listen;
        std::string stuckLimit;
        if (name == "--stuck-limit") value = &stuckLimit;
        std::string workstation;
        if (name == "--workstation") value = &workstation;
        std::string allowed;
        if (name == "--allow-host") value = &allowed;
        std::string videohub;
        if (name == "--videohub") value = &videohub;
        std::string keepAlive;
        if (name == "--broker-keepalive") value = &keepAlive;
        if (value == nullptr) {
            return failed{"unknown option " + std::string(name)};
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            return failed{std::string(name) + " needs a value"};
        }
        *value = std::string(args[++i]);
        if (name == "--listen") {
            if (!parseListenAddress(listen, options.listenAddress, options.listenPort)) {
                return failed{"--listen takes ADDRESS:PORT (a numeric address), not " + listen};
            }
            served = true;
        }
        if (name == "--stuck-limit") {
            const std::optional<unsigned> milliseconds = numberIn(stuckLimit, 1, kMaxStuckLimitMs);
            if (!milliseconds) {
                return failed{"--stuck-limit takes milliseconds from 1 to " +
                              std::to_string(kMaxStuckLimitMs) + ", not " + stuckLimit};
            }
            options.stuckLimit = std::chrono::milliseconds(*milliseconds);
        }
        if (name == "--workstation") {
            options.workstation = numberIn(workstation, 1, kMaxWorkstation);
            if (!options.workstation) {
                return failed{"--workstation takes a number from 1 to " +
                              std::to_string(kMaxWorkstation) + ", not " + workstation};
            }
        }
        if (name == "--allow-host") options.allowHosts.push_back(allowed);
        if (name == "--videohub") {
            result<videohub_exposure> exposed = parseVideohubExposure(videohub);
            if (!exposed.ok()) return failed{exposed.error()};
            options.videohubs.push_back(std::move(exposed).value());
        }
        if (name == "--broker-keepalive") {
            const std::optional<unsigned> seconds = numberIn(
                keepAlive, mqtt_client::kMinKeepAliveSeconds, mqtt_client::kMaxKeepAliveSeconds);
            if (!seconds) {
                return failed{"--broker-keepalive takes seconds from " +
                              std::to_string(mqtt_client::kMinKeepAliveSeconds) + " to " +
                              std::to_string(mqtt_client::kMaxKeepAliveSeconds) + ", not " +
                              keepAlive};
            }
            options.brokerKeepAlive = static_cast<int>(*seconds);
        }
        if (name == "--stylesheet" || name == "--web") served = true;
    }
    if (options.panels.empty() || options.panel.empty()) {
        return failed{"--panels and --panel are needed"};
    }
    if (options.headless && (!options.allowHosts.empty() || !options.passwordFile.empty())) {
        return failed{"--headless serves no page: --allow-host and --password-file go without it"};
    }
    if (served && options.headless) {
        return failed{
            "--headless serves no page: --listen, --stylesheet, --web and --no-input go "
            "without "
            "it"};
    }
    if (options.desktop && !options.vek) {
        return failed{"--desktop serves the comms server's desktop: it goes without --no-vek"};
    }
    if (!options.facility.empty() && options.config.empty()) {
        return failed{"--facility needs --config, whose devices it views"};
    }
    if ((!options.brokerCredentials.empty() || options.brokerKeepAlive) &&
        options.facility.empty()) {
        return failed{"--broker-credentials and --broker-keepalive need --facility"};
    }
    if (!options.system.empty() && options.config.empty()) {
        return failed{"--system needs --config"};
    }
    return options;
}

result<std::string> onlySystemIn(const std::filesystem::path& root) {
    std::error_code failure;
    std::vector<std::string> systems;
    for (const auto& entry : std::filesystem::directory_iterator(root, failure)) {
        std::error_code ignored;
        if (entry.is_directory(ignored) && holdsFacility(entry.path())) {
            systems.push_back(entry.path().filename().string());
        }
    }
    if (failure) {
        return failed{"cannot read " + root.string() + ": " + failure.message()};
    }
    if (systems.empty()) {
        return failed{"no facility in " + root.string() + ": no folder in it holds " +
                      facilityFile("SYSTEM").string()};
    }
    if (systems.size() > 1) {
        // Listed in one order whatever the directory gives.
        std::sort(systems.begin(), systems.end());
        std::string names;
        for (const std::string& system : systems) names += (names.empty() ? "" : ", ") + system;
        return failed{root.string() + " holds " + std::to_string(systems.size()) + " systems (" +
                      names + "); name one with --system"};
    }
    return systems.front();
}
