// pathStrip.h: the router path strip. A row of buttons ("button_1", "button_2", ...) on panel 1
// shows, hop by hop, the signal path that feeds a router destination or source: each hop asks its
// router which source feeds the port it reached, then follows a tie line to a destination of the
// same name on a related router (tie groups, from the object settings of "PathStrip"). In dynamic
// mode a re-route anywhere on the path re-traces from that hop. A hop with a navigation target
// shows an icon and navigates there when pressed.
//
// Parent texts: instance, panel, source, dest, stylesheet.<kind>, readonly, dynamic, return,
// _events, _commands. Sends no events.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "framework/orvo_script_helper.h"

class pathStrip final : public orvo_script_helper {
public:
    // Reads the tie groups; sends nothing until the parent gives a panel and an instance.
    pathStrip(orvo_host* host, const char* data);

private:
    // What the traced name stands for; the number is also the router database of the name.
    enum class port_kind : int { idle = -1, source = 0, destination = 1 };

    // A hop watched in dynamic mode: where its button is and the source last reported for it.
    struct watched_hop {
        int position;
        int lastSource;
    };

    // Callbacks, called by dispatch on the host's thread.
    void buttonCallback(buttonNotify* notify) override;
    void revertiveCallback(revertiveNotify* notify) override;
    orvo_string parentCallback(parentNotify* notify) override;
    void timerCallback(int id) override;

    void readTieGroups();
    void loadPanel(const orvo_string& file);
    void setReadOnly();
    // Starts a trace at port number value (source or destination) of the instance's router.
    void startAt(port_kind kind, const orvo_string& value);
    // Sets the style of kind unused, source, route or destination; other kinds are ignored.
    void setStyle(const orvo_string& kind, const orvo_string& style);
    orvo_string settings() const;

    void reset();
    void traceStep();
    // Draws the current hop on the next button; false when no button is left for another hop.
    bool drawHop();
    // Follows a tie from the current source name to a destination of a related router.
    bool followTie();
    // Registers for the current hop and, in dynamic mode, remembers it.
    void watchHop();
    void endTrace();
    void clearFrom(int position);

    // The text of entry index of database on device; empty when the router has none.
    orvo_string readName(int device, int database, int index);

    bool m_readOnly = false;
    std::vector<orvo_stringlist> m_tieGroups;
    orvo_string m_instance;
    orvo_string m_name;
    port_kind m_mode = port_kind::idle;
    int m_device = 0;
    int m_index = 1;
    int m_position = 0;
    bool m_packageMode = false;
    bool m_dynamic = false;
    orvo_string m_styleUnused = "default";
    orvo_string m_styleSource = "source_selected";
    orvo_string m_styleRoute = "default";
    orvo_string m_styleDestination = "dest_selected";
    orvo_string m_panel;
    orvo_stringlist m_buttons;
    // Keyed by button position from 0 (button_1 is 0).
    std::map<int, orvo_string> m_navigationTargets;
    // Keyed by (index, device) of the watched port.
    std::map<std::pair<int, int>, watched_hop> m_watchedHops;
};
