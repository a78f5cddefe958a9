#include "host/web/panel_view.h"

#include <memory>
#include <vector>

#include "host/panel/button_control.h"
#include "host/panel/component_control.h"
#include "host/panel/control.h"
#include "host/panel/list_control.h"
#include "host/panel/panel.h"
#include "host/panel/panel_host.h"
#include "host/web/json_writer.h"

namespace {

// rowsSince: the rows go along when they changed after this revision (0: always).
void describeControl(json_writer& out, uint64_t panelSerial, const control& item,
                     uint64_t rowsSince) {
    out.beginObject();
    out.key("panel").value(panelSerial);
    out.key("id").value(item.id());
    out.key("k").value(control::className(item.kind()));
    out.key("x").value(item.x()).key("y").value(item.y());
    out.key("w").value(item.width()).key("h").value(item.height());
    out.key("en").value(item.isEnabled()).key("sh").value(item.isShown());
    out.key("p").beginObject();
    for (const auto& [name, value] : item.properties()) out.key(name).value(value);
    out.endObject();
    if (const auto* button = dynamic_cast<const button_control*>(&item)) {
        out.key("pr").value(button->reportsPressAndRelease());
    }
    if (const auto* list = dynamic_cast<const list_control*>(&item)) {
        out.key("sel").value(list->selectedRow());
        if (rowsSince == 0 || list->rowsRevision() > rowsSince) {
            out.key("rows").beginArray();
            for (const std::string& row : list->rows()) out.value(row);
            out.endArray();
        }
    }
    if (const auto* place = dynamic_cast<const component_control*>(&item)) {
        out.key("lib").value(place->library());
    }
    out.endObject();
}

void describePanel(json_writer& out, const panel_host::view_panel& view) {
    const panel& shown = view.shown;
    out.beginObject();
    out.key("serial").value(shown.serial());
    out.key("id").value(shown.id());
    out.key("file").value(shown.file());
    out.key("parent").value(view.parentPanel);
    out.key("control").value(view.parentControl);
    out.key("prefix").value(view.pathPrefix);
    out.key("popup").value(shown.isPopup());
    out.key("x").value(shown.popupX()).key("y").value(shown.popupY());
    out.key("w").value(shown.width()).key("h").value(shown.height());
    out.key("controls").beginArray();
    for (const std::unique_ptr<control>& item : shown.controls()) {
        describeControl(out, shown.serial(), *item, 0);
    }
    out.endArray();
    out.endObject();
}

}  // namespace

std::string panel_view::full() {
    json_writer out;
    out.beginObject().key("t").value("full").key("panels").beginArray();
    m_panels.clear();
    m_host.visitView([&](const panel_host::view_panel& view) {
        m_panels.insert(view.shown.serial());
        describePanel(out, view);
    });
    out.endArray().endObject();
    m_described = control::latestRevision();
    return out.take();
}

std::string panel_view::update() {
    if (control::latestRevision() == m_described) {
        // Nothing was made or changed; a panel can still have gone without a new revision.
        size_t shown = 0;
        m_host.visitView([&](const panel_host::view_panel&) { ++shown; });
        if (shown == m_panels.size()) return {};
    }
    json_writer panels;
    json_writer controls;
    panels.beginArray();
    controls.beginArray();
    bool changed = false;
    std::set<uint64_t> seen;
    m_host.visitView([&](const panel_host::view_panel& view) {
        const panel& shown = view.shown;
        seen.insert(shown.serial());
        if (m_panels.count(shown.serial()) == 0 || shown.revision() > m_described) {
            describePanel(panels, view);
            changed = true;
            return;
        }
        for (const std::unique_ptr<control>& item : shown.controls()) {
            if (item->revision() <= m_described) continue;
            describeControl(controls, shown.serial(), *item, m_described);
            changed = true;
        }
    });
    panels.endArray();
    controls.endArray();
    json_writer gone;
    gone.beginArray();
    for (const uint64_t serial : m_panels) {
        if (seen.count(serial) == 0) {
            gone.value(serial);
            changed = true;
        }
    }
    gone.endArray();
    m_panels = std::move(seen);
    m_described = control::latestRevision();
    if (!changed) return {};
    json_writer out;
    out.beginObject().key("t").value("update");
    out.key("panels").raw(panels.text());
    out.key("controls").raw(controls.text());
    out.key("gone").raw(gone.text());
    out.endObject();
    return out.take();
}
