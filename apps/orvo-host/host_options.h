// host_options.h: orvo-host's command line.
//   orvo-host --panels DIR --panel NAME [--config DIR [--system NAME]] [--components DIR[:DIR]]
//             [--headless | [--listen ADDRESS:PORT] [--allow-host NAME]... [--password-file FILE]
//                           [--stylesheet FILE] [--web DIR] [--no-input]]
//             [--no-vek] [--desktop] [--stuck-limit MS] [--workstation N]
//             [--facility mqtt://HOST:PORT/NAME [--broker-credentials FILE]
//                                               [--broker-keepalive SECONDS]]
//             [--videohub DEVICE=ADDRESS:PORT]... | --help
// --config is the QD_ROOT folder; the system is --system, or the only folder inside it that holds
// a facility (config/system/instances.xml), and a system without one is refused. Without
// --config the components read QD_ROOT and QD_SYSTEM as the environment gives them. Without
// --headless the host serves its page on --listen (default 127.0.0.1, any free port); beyond
// loopback the page asks for the password on the first line of --password-file. The host
// runs the comms server over its facility unless --no-vek; --desktop serves the desktop bus at
// ORVO_DESKTOP, so that programs in other processes reach that server. A component call that has
// not returned after --stuck-limit milliseconds (default 5000) is named, and a stop then ends the
// host at once (component_watchdog.h). --workstation is the workstation the host is (its
// components and page read QD_WORKSTATION); without it, qdConfig's rule decides. --facility makes
// the host a viewer of the facility NAME shared on that broker (facility_viewer.h) in place of
// simulating its own; --broker-credentials is the file of its broker account; the broker takes
// the host for gone (its liveness will fires) after 1.5 times --broker-keepalive (default 10, at
// least 5) without a packet from it. Each --videohub shows router DEVICE of the facility as a
// Videohub on ADDRESS:PORT (docs/videohub.md).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facility/videohub/videohub_server.h"
#include "platform/win32/result.h"

struct host_options {
    std::string panels;
    std::string panel;
    std::string config;
    std::string system;
    std::string components;
    bool headless = false;
    // Where the page is served: an IPv4 address, or an IPv6 one without brackets; port 0 takes
    // any free port.
    std::string listenAddress = "127.0.0.1";
    uint16_t listenPort = 0;
    // More Host names the page answers to (the machine's own it knows); from --allow-host.
    std::vector<std::string> allowHosts;
    // The file whose first line is the page's password; empty for none.
    std::string passwordFile;
    // A facility's own stylesheet, served after the page's theme; empty for none.
    std::string stylesheet;
    // The folder of the page's own files; empty for the one the build knows.
    std::string web;
    // Served without reading standard input: only SIGINT or SIGTERM ends the host.
    bool noInput = false;
    // The comms server runs over the host's facility, on the host thread.
    bool vek = true;
    // The host serves the desktop bus named by ORVO_DESKTOP.
    bool desktop = false;
    // How long one component call may run before the host names it as stuck.
    std::chrono::milliseconds stuckLimit{5000};
    // The workstation number the host sets for its components; nullopt leaves it to qdConfig.
    std::optional<unsigned> workstation;
    // The shared facility the host views, mqtt://HOST:PORT/NAME; empty for its own simulated one.
    std::string facility;
    // The file of the host's broker account; empty for none.
    std::string brokerCredentials;
    // From --videohub, in the order given.
    std::vector<videohub_exposure> videohubs;
    // The keep-alive the host asks of the broker, in seconds; nullopt for the client's own.
    std::optional<int> brokerKeepAlive;
    // --help: the usage is all that is asked for; nothing else was read.
    bool help = false;

    // The system folder, {config}/{system} (where the data folder keeps the devices' state);
    // empty without a config folder.
    std::filesystem::path systemFolder() const;
    // The system's configuration folder, {config}/{system}/config/system (where instances.xml
    // and the device ini files are); empty without a config folder.
    std::filesystem::path systemConfigFolder() const;
};

// Reads the arguments after the program name; fails, saying why, for an unknown or incomplete
// option or a missing --panels or --panel. The system is not looked up here.
result<host_options> parseHostOptions(const std::vector<std::string_view>& args);

// How orvo-host is called, for its usage message.
extern const char* const kHostUsage;
