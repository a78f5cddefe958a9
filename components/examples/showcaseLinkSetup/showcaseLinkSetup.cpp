#include "components/examples/showcaseLinkSetup/showcaseLinkSetup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/qdConfig.h"
#include "platform/win32/debug_output.h"

namespace {

constexpr const char kFileName[] = "showcaseLink.ini";
constexpr std::size_t kErrorLineSize = 128;  // 127 characters and the terminator

}  // namespace

showcaseLinkSetup* showcaseLinkSetup::g_showcaseLinkSetupObj = nullptr;
unsigned int showcaseLinkSetup::g_refCount = 0;

showcaseLinkSetup::showcaseLinkSetup() { load(); }
showcaseLinkSetup::showcaseLinkSetup(const showcaseLinkSetup& other) = default;
showcaseLinkSetup& showcaseLinkSetup::operator=(const showcaseLinkSetup& other) = default;
showcaseLinkSetup::~showcaseLinkSetup() = default;

showcaseLinkSetup* showcaseLinkSetup::getObject() {
    OutputDebugStringA("showcaseLinkSetup::getObject");
    return g_showcaseLinkSetupObj;
}

showcaseLinkItem showcaseLinkSetup::getChainById(int id) const {
    const auto found = chains.find(id);
    return found == chains.end() ? showcaseLinkItem() : found->second;
}

void showcaseLinkSetup::load() {
    std::vector<std::string> sections;
    listSections(kFileName, sections);
    std::string errors;
    for (const std::string& name : sections) {
        OutputDebugStringA(name.c_str());
        qdConfig config(kFileName, name);
        showcaseLinkItem item;
        // strtoul, so "05" is chain 5 and a name that is no number is 0, which is skipped.
        item.id = static_cast<int>(std::strtoul(name.c_str(), nullptr, 10));
        item.destA = config.getInt("DestA", 0, false);
        item.destB = config.getInt("DestB", 0, false);
        item.firstDeviceA = config.getString("firstDeviceA", "", false);
        item.secondDeviceA = config.getString("secondDeviceA", "", false);
        item.firstDeviceB = config.getString("firstDeviceB", "", false);
        item.secondDeviceB = config.getString("secondDeviceB", "", false);
        item.twoByOne = config.getString("twoByOne", "", false);
        if (item.id == 0) continue;
        if (!chains.try_emplace(item.id, item).second) {
            char line[kErrorLineSize];
            std::snprintf(line, sizeof line, "Can't add item - already exists: %d\n", item.id);
            errors += line;
        }
    }
    if (!errors.empty()) OutputDebugStringA(errors.c_str());
}

namespace {

// The library's process attach and detach: the table is read when the process first loads the
// library and freed when the last load is undone.
struct process_attachment {
    process_attachment() {
        if (showcaseLinkSetup::g_showcaseLinkSetupObj == nullptr) {
            // Nothing may leave a library's load: a table that cannot be made leaves null.
            try {
                showcaseLinkSetup::g_showcaseLinkSetupObj = new showcaseLinkSetup;
            } catch (...) {
                showcaseLinkSetup::g_showcaseLinkSetupObj = nullptr;
            }
        }
        ++showcaseLinkSetup::g_refCount;
    }
    ~process_attachment() {
        if (showcaseLinkSetup::g_refCount > 0) --showcaseLinkSetup::g_refCount;
        if (showcaseLinkSetup::g_showcaseLinkSetupObj != nullptr &&
            showcaseLinkSetup::g_refCount == 0) {
            delete showcaseLinkSetup::g_showcaseLinkSetupObj;
            showcaseLinkSetup::g_showcaseLinkSetupObj = nullptr;
        }
    }
};

const process_attachment kAttachment;

}  // namespace
