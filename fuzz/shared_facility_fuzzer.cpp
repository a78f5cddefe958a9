// Reads the input as one message of a shared facility, a topic and its payload split at the
// first zero byte: through every payload reader, and through the viewer and the owner of a fixed
// facility (a router on device 12 with 4 sources and 3 destinations, an infodriver on device 13).
//
// Checked: nothing crashes; a topic that reads is written back as the same text; a payload that
// a reader takes is built back into a payload that reads as the same value, so what one end
// builds the other end reads whatever the input held.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "facility/shared/facility_owner.h"
#include "facility/shared/facility_viewer.h"
#include "facility/shared/shared_messages.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"

namespace {

const scratch_folder& folder() {
    static const scratch_folder* created = [] {
        auto* made = new scratch_folder;
        made->write("instances.xml",
                    "<instances><instance id='rtr' type='router' device='12'/>"
                    "<instance id='lock' type='infodriver' device='13'/></instances>");
        made->write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=3\n");
        made->write("dev_013.ini", "[Database]\n");
        return made;
    }();
    return *created;
}

void checkStateRoundTrip(std::string_view payload) {
    std::string why;
    if (const auto value = readCrosspoint(payload, why)) {
        const auto again = readCrosspoint(crosspointPayload(*value), why);
        fuzzCheck(again && again->source == value->source &&
                      again->stamp.sequence == value->stamp.sequence,
                  "a crosspoint does not read back as built");
    }
    if (const auto value = readSlot(payload, why)) {
        const auto again = readSlot(slotPayload(*value), why);
        fuzzCheck(again && again->text == value->text, "a slot does not read back as built");
    }
    if (const auto value = readMeta(payload, why)) {
        const auto again = readMeta(metaPayload(*value), why);
        fuzzCheck(again && again->owner == value->owner && again->slots == value->slots,
                  "a meta does not read back as built");
    }
    if (const auto value = readCommand(payload, why)) {
        const auto again = readCommand(commandPayload(*value), why);
        fuzzCheck(again && again->kind == value->kind && again->text == value->text &&
                      again->host == value->host,
                  "a command does not read back as built");
    }
    if (const auto value = readReply(payload, why)) {
        const auto again = readReply(replyPayload(*value), why);
        fuzzCheck(again && again->refused == value->refused &&
                      (again->sync.has_value() == value->sync.has_value()) &&
                      (!value->sync || (again->sync->routes == value->sync->routes &&
                                        again->sync->slots == value->sync->slots)),
                  "a reply does not read back as built");
    }
    if (const auto value = readLiveness(payload, why)) {
        const auto again = readLiveness(livenessPayload(*value), why);
        fuzzCheck(again && again->online == value->online && again->epoch == value->epoch &&
                      again->workstation == value->workstation,
                  "a liveness does not read back as built");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> fields = inputFields(inputText(data, size), 2);
    const std::string topic(fields[0]);
    const std::string_view payload = fields.size() > 1 ? fields[1] : std::string_view();
    std::string why;
    if (const auto parsed = parseTopic(topic, why)) {
        fuzzCheck(topicText(*parsed) == topic, "a topic does not read back as itself");
    }
    checkStateRoundTrip(payload);

    facility devices(folder().path().string());
    const auto ignore = [](const std::string&, const std::string&, bool) {};
    {
        facility_viewer viewer(devices, "demo", "ws1", 1, ignore);
        viewer.handle("orvo/demo/dev/12/meta",
                      R"({"epoch":7,"seq":1,"owner":"o","destinations":3,"sources":4,"slots":0})");
        viewer.handle(topic, payload);
    }
    facility_owner owner(devices, "demo", "owner", 7, ignore);
    owner.handle(topic, payload);
    // As the broker hands over what it retains: cleared when the owner no longer holds it.
    owner.handle(topic, payload, true);
    return 0;
}
