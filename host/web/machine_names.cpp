#include "host/web/machine_names.h"

#include <arpa/inet.h>  // for inet_ntop
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>  // for gethostname

#include <algorithm>
#include <cctype>

#include "host/web/web_request.h"

namespace {

void addOnce(std::vector<std::string>& names, std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

void addInterfaceAddresses(std::vector<std::string>& names, bool withIpv6) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
        } else if (entry->ifa_addr->sa_family == AF_INET6 && withIpv6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            // A link-local address needs its interface in the URL, which a Host header cannot
            // carry the same way: nobody opens the page so.
            if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr)) continue;
            inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
        }
        addOnce(names, text);
    }
    freeifaddrs(list);
}

}  // namespace

std::vector<std::string> machineNames(std::string_view listenAddress) {
    std::vector<std::string> names;
    if (isLoopbackAddress(listenAddress)) return names;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        const std::string name = host;
        addOnce(names, name);
        addOnce(names, name.substr(0, name.find('.')));
    }
    const bool isIpv4Wildcard = listenAddress == "0.0.0.0";
    const bool isIpv6Wildcard = listenAddress == "::";
    if (isIpv4Wildcard || isIpv6Wildcard) {
        // The IPv6 wildcard takes IPv4 connections too on Linux, unless the system says not.
        addInterfaceAddresses(names, isIpv6Wildcard);
        for (const char* loopback : {"localhost", "127.0.0.1", "::1"}) {
            if (isIpv6Wildcard || std::string_view(loopback) != "::1") addOnce(names, loopback);
        }
    }
    return names;
}
