// panel_view.h: the page's picture of what the panel host shows, as JSON: every panel (where it
// sits, its size, its popup place) with its controls (class, geometry, enabled, shown,
// properties; a list box's rows and selection). It remembers what it described last, so that
// update() says only what changed since: panels that are new or moved, controls whose revision
// is newer, the rows of a list box only when the rows themselves changed, and panels gone.
//
// Messages:
//   {"t":"full","panels":[PANEL...]}
//   {"t":"update","panels":[PANEL...],"controls":[CONTROL...],"gone":[SERIAL...]}
//   PANEL:   {"serial":N,"id":"1","file":F,"parent":N,"control":ID,"prefix":P,"popup":B,
//             "x":N,"y":N,"w":N,"h":N,"controls":[CONTROL...]}    (parent 0: the main view)
//   CONTROL: {"panel":N,"id":ID,"k":CLASS,"x":N,"y":N,"w":N,"h":N,"en":B,"sh":B,"p":{...},
//             and "pr":B (buttons), "sel":N and "rows":[...] (list boxes), "lib":L (components)}
// Host thread only; it reads the host and changes nothing there.
#pragma once

#include <cstdint>
#include <set>
#include <string>

class panel_host;

class panel_view final {
public:
    explicit panel_view(const panel_host& host) : m_host(host) {}
    panel_view(const panel_view&) = delete;
    panel_view& operator=(const panel_view&) = delete;

    // Everything as it is now (the "full" message); later updates are measured from here, so
    // whoever already had the picture must have had every update() before this call.
    std::string full();
    // What changed since the last full() or update() (the "update" message); empty when
    // nothing did.
    std::string update();

private:
    const panel_host& m_host;
    uint64_t m_described = 0;
    std::set<uint64_t> m_panels;
};
