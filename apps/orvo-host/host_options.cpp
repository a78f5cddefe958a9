#include "apps/orvo-host/host_options.h"

#include "facility/devices/system_folder.h"
#include "facility/shared/mqtt_client.h"
#include "protocol/option_values.h"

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

}  // namespace

std::filesystem::path host_options::systemFolder() const {
    if (config.empty()) return {};
    return std::filesystem::path(config) / system;
}

std::filesystem::path host_options::systemConfigFolder() const {
    if (config.empty()) return {};
    return systemConfigFolderOf(systemFolder());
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
            const std::optional<unsigned> milliseconds =
                wholeNumberIn(stuckLimit, 1, kMaxStuckLimitMs);
            if (!milliseconds) {
                return failed{"--stuck-limit takes milliseconds from 1 to " +
                              std::to_string(kMaxStuckLimitMs) + ", not " + stuckLimit};
            }
            options.stuckLimit = std::chrono::milliseconds(*milliseconds);
        }
        if (name == "--workstation") {
            options.workstation = wholeNumberIn(workstation, 1, kMaxWorkstation);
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
            const result<int> seconds = mqtt_client::parseKeepAlive(keepAlive);
            if (!seconds.ok()) return failed{seconds.error()};
            options.brokerKeepAlive = seconds.value();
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
