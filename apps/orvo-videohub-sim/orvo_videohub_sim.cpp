// orvo-videohub-sim: a Videohub for tests and demos (facility/videohub/videohub_simulator.h). It
// serves until SIGINT or SIGTERM or the end of its input, and takes control lines on standard
// input, so a script can do to its clients what real hubs and networks do at a moment it picks.
#include <pthread.h>  // for pthread_sigmask
#include <signal.h>
#include <unistd.h>  // for getpid

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "facility/videohub/videohub_simulator.h"
#include "protocol/option_values.h"

namespace {

constexpr const char* kUsage =
    "usage: orvo-videohub-sim --listen ADDRESS:PORT [--inputs N] [--outputs N] [--monitoring N]\n"
    "           [--version 2.3..2.8] [--model NAME] [--max-clients N] [--every-byte] [--crlf]\n"
    "           [--ack-delay MS] [--nak-unknown] [--quiet-noop] | --help\n"
    "Serves a Videohub of up to 288 x 288 (default 12 x 12, version 2.8) on ADDRESS:PORT (port 0:\n"
    "any free one, printed). --every-byte writes every byte on its own, --crlf ends lines with\n"
    "CR LF after two blanks, --ack-delay answers that late, --nak-unknown refuses blocks it does\n"
    "not know, --quiet-noop sends no update for a route that changes nothing, --max-clients\n"
    "(default 8) closes the connection of a client past it.\n"
    "Lines on standard input: detach, attach (the device goes and comes back), silent, talk (the\n"
    "hub stops and starts answering, connections stay open), reset (every client gets half a\n"
    "block and a reset), route OUT IN (a route made at the hub, 0-based).\n";

// What the control line asks of the hub; false for a line it does not know.
bool control(videohub_simulator& hub, const std::string& line) {
    if (line == "detach" || line == "attach") {
        hub.setPresent(line == "attach");
    } else if (line == "silent" || line == "talk") {
        hub.setSilent(line == "silent");
    } else if (line == "reset") {
        hub.resetMidBlock();
    } else if (line.starts_with("route ")) {
        const std::string_view rest = std::string_view(line).substr(6);
        const std::size_t space = rest.find(' ');
        const auto output = wholeNumberIn(rest.substr(0, space), 0, 287);
        const auto input = space == std::string_view::npos
                               ? std::nullopt
                               : wholeNumberIn(rest.substr(space + 1), 0, 287);
        if (!output || !input) return false;
        hub.route(*output, *input);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    videohub_simulator_settings settings;
    std::string address;
    uint16_t port = 0;
    bool listens = false;
    const int kMax = videohub_simulator_settings::kMaxPorts;
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string_view arg = args[n];
        const bool hasValue = n + 1 < args.size();
        const std::string_view value = hasValue ? args[n + 1] : std::string_view();
        std::optional<unsigned> size;
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--every-byte") {
            settings.shape.everyByte = true;
        } else if (arg == "--crlf") {
            settings.shape.crlfAndBlanks = true;
        } else if (arg == "--nak-unknown") {
            settings.nakUnknown = true;
        } else if (arg == "--quiet-noop") {
            settings.quietNoOp = true;
        } else if (arg == "--listen" && hasValue && parseListenAddress(value, address, port)) {
            listens = true;
            ++n;
        } else if (arg == "--version" && hasValue && value.size() == 3 && value.starts_with("2.") &&
                   value[2] >= '3' && value[2] <= '8') {
            settings.model.version = value;
            ++n;
        } else if (arg == "--model" && hasValue) {
            settings.model.modelName = value;
            ++n;
        } else if ((arg == "--inputs" || arg == "--outputs") &&
                   (size = wholeNumberIn(value, 1, kMax))) {
            (arg == "--inputs" ? settings.model.inputs : settings.model.outputs) =
                static_cast<int>(*size);
            ++n;
        } else if (arg == "--monitoring" && (size = wholeNumberIn(value, 0, kMax))) {
            settings.model.monitoringOutputs = static_cast<int>(*size);
            ++n;
        } else if (arg == "--max-clients" && (size = wholeNumberIn(value, 1, 1000))) {
            settings.maxClients = static_cast<int>(*size);
            ++n;
        } else if (arg == "--ack-delay" && (size = wholeNumberIn(value, 0, 60000))) {
            settings.ackDelayMs = static_cast<int>(*size);
            ++n;
        } else {
            std::cerr << "orvo-videohub-sim: cannot take " << arg
                      << (hasValue ? " " + std::string(value) : std::string()) << "\n"
                      << kUsage;
            return 2;
        }
    }
    if (!listens) {
        std::cerr << "orvo-videohub-sim: --listen ADDRESS:PORT is needed\n" << kUsage;
        return 2;
    }
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    videohub_simulator hub(settings);
    const result<uint16_t> bound = hub.listen(address, port);
    if (!bound.ok()) {
        std::cerr << "orvo-videohub-sim: " << bound.error() << '\n';
        return 1;
    }
    std::cout << "orvo-videohub-sim: listening on " << address << ':' << bound.value() << std::endl;
    // The end of input stops it as a signal does, so a script that closes its pipe stops it.
    std::thread reader([&hub] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!control(hub, line))
                std::cerr << "orvo-videohub-sim: no such control: " << line << '\n';
        }
        kill(getpid(), SIGTERM);
    });
    int signal = 0;
    sigwait(&stops, &signal);
    reader.detach();
    return 0;
}
