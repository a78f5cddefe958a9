// facility_state.h: the devices' state as text, the form the state file keeps across restarts of
// the host (docs/facility_state.md): one line a crosspoint that carries a source,
//   route DEVICE DESTINATION SOURCE
// and one line a slot that holds a text (a lock infodriver's locks are such slots),
//   slot DEVICE INDEX "TEXT"
// each ended by a line feed. In TEXT a backslash, a double quote, a control byte and DEL are
// written \xHH (two lower-case hex digits); every other byte stands as itself. Names are not part
// of it: renames are written back to the name database files.
#pragma once

#include <string>
#include <string_view>

#include "facility/devices/facility.h"

// The state of every device of devices, device by device in number order, routes first.
std::string facilityStateText(const facility& devices);

struct facility_state_lines {
    int applied = 0;
    int refused = 0;
};

// Makes every route and slot that text gives, as the device itself would (route, changeSlot), so
// the listeners registered by then hear of them. A line that is not in the form above (a number
// with a sign or a leading zero, a stray blank, a text with a raw quote or control byte, a last
// line without its line end) is refused with one debug line naming where and the line number; a
// device, destination, source or slot the configuration does not have is refused with the
// facility's debug line. The lines around a refused one still count.
facility_state_lines restoreFacilityState(facility& devices, std::string_view text,
                                          std::string_view where);

// The starting routing of router device, the text of its crosspoints file (crosspoints_NNN.txt
// beside dev_NNN.ini; docs/facility_state.md): one line a rule ended by a line feed,
//   DESTINATIONS = SOURCES
// each a number or FIRST-LAST, in the state file's number form; SOURCES is one source for every
// destination (a black source) or a range as long as DESTINATIONS, destination N of it on
// source N of it. Blank lines and lines beginning with # say nothing. Each rule is made with
// route, as the device would; a line not in that form, a last line without its line end, or a
// rule beyond the device's destinations or sources is refused with one debug line naming where
// and the line number, and the lines around it still count.
facility_state_lines applyCrosspoints(facility& devices, int device, std::string_view text,
                                      std::string_view where);
