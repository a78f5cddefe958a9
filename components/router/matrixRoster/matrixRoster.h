// matrixRoster.h: the router listbox. Shows every entry of one name database of a router (source
// names, for example) in the list box "Listbox" of panel 1, and tells the parent which entry the
// operator picked, as its database index (event "index=<n>"). The parent chooses the router, the
// database, sorting, font size and entries to hide; renames in the database follow in the list.
//
// Parent texts: instance, database, sort, size, remove_begins, remove_exact, deselect, select,
// return, _events, _commands.
#pragma once

#include "framework/orvo_script_helper.h"

class matrixRoster final : public orvo_script_helper {
public:
    // Shows panel 1 (p1.orvo_ui); the list stays empty until instance and database arrive.
    matrixRoster(orvo_host* host, const char* data);

private:
    // Callbacks, called by dispatch on the host's thread.
    void buttonCallback(buttonNotify* notify) override;
    void revertiveCallback(revertiveNotify* notify) override;
    orvo_string parentCallback(parentNotify* notify) override;
    void timerCallback(int id) override;
    void databaseCallback(databaseNotify* notify) override;

    void setInstance(const orvo_string& instance);
    void setSorted(const orvo_string& value);
    // Hides entries with the list box property (remove.text.begins.all, remove.text.exact.all);
    // "-1" shows every entry again instead.
    void removeEntries(const char* property, const orvo_string& value);
    orvo_string settings(const orvo_string& which) const;

    // Empties the list and, with a router and a database, fills it with every entry in index order.
    void fillList();

    int m_routerDevice = 0;
    orvo_string m_instance;
    int m_database = -1;
    bool m_sorted = false;
    orvo_string m_removeText = "-1";
    // Entries were removed, so a list position no longer gives the database index.
    bool m_nameLookup = false;
};
