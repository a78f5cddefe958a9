// take_history_json.h: a take of the take history as JSON, the one form the page's history pane
// and `orvo-client history --json` both give:
//   {"id":N,"time":MS,"workstation":W,"panel":P,"device":D,"destination":X,
//    "sourceBefore":S,"sourceAfter":S,"confirmed":true|false}
// time is UTC milliseconds since 1970. Given the facility, the names of the destination and the
// two sources in the router's databases follow ("destinationName", "sourceBeforeName",
// "sourceAfterName"; empty for none).
#pragma once

#include "facility/history/take_history.h"
#include "host/web/json_writer.h"

class facility;

void writeTakeRecord(json_writer& out, const take_record& take, const facility* names = nullptr);
