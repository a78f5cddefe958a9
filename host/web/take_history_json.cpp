#include "host/web/take_history_json.h"

#include <optional>
#include <string>

#include "facility/devices/facility.h"

void writeTakeRecord(json_writer& out, const take_record& take, const facility* names) {
    out.beginObject();
    out.key("id").value(take.id).key("time").value(take.timeMs);
    out.key("workstation").value(take.workstation).key("panel").value(take.panel);
    out.key("device").value(take.device).key("destination").value(take.destination);
    out.key("sourceBefore").value(take.sourceBefore).key("sourceAfter").value(take.sourceAfter);
    out.key("confirmed").value(take.confirmed);
    if (names != nullptr) {
        const auto name = [&](int database, int index) {
            return names->name(take.device, database, index).value_or(std::string());
        };
        out.key("destinationName").value(name(1, take.destination));
        out.key("sourceBeforeName").value(name(0, take.sourceBefore));
        out.key("sourceAfterName").value(name(0, take.sourceAfter));
    }
    out.endObject();
}
