// usage_probe.h: push-to-indicate. The parent panel gives a source of the main router; the
// operator's press on btnPTI opens a popup listing every destination that source is routed to,
// kept live as routes change. With a packager router and a push-to-indicate infodriver configured
// as well, the popup also lists the source packages built on that source and, for a chosen
// package, the destination packages that use it directly and finally.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "components/auxiliary/usage_probe/usage_probe_tables.h"
#include "framework/orvo_script_helper.h"

class usage_probe final : public orvo_script_helper {
public:
    // Shows panel 1 with btnPTI disabled until a source arrives.
    usage_probe(orvo_host* host, const char* data);

protected:
    // btnPTI opens the popup; the popup's close and package list act on it.
    void buttonCallback(buttonNotify* notify) override;
    // Route changes of the main router and package slots of the infodriver; ignored until loaded.
    void revertiveCallback(revertiveNotify* notify) override;
    // instance, instance_packager_rtr, instance_packager_pti, source and return.
    orvo_string parentCallback(parentNotify* notify) override;
    // Timer 1 loads the tables once the instances have been resolved.
    void timerCallback(int id) override;
    // Renames, and packages moving to another main-router source; ignored until loaded.
    void databaseCallback(databaseNotify* notify) override;

private:
    // Resolves instance into device and, when that works, asks for a load on timer 1.
    void resolveAndLoad(const orvo_string& instance, int* device);
    void setSource(int source);
    void pollSourcePackages();

    void init();
    void loadRouter(int destinationCount, int sourceCount);
    void loadPackages();
    void loadSourcePackages(int count);
    void loadDestPackages(int count);

    void openPopup();
    void refreshPackageList();
    // Shows the package at row of the package list; nullopt redraws the one already shown.
    void showPackage(std::optional<int> row);
    void showPackageList(const orvo_stringlist& numbers, const char* logFormat,
                         const char* control);
    void packageEvent(buttonNotify* notify);

    void routeChanged(dest_index& destination, int source);
    void updatePopup(const dest_index& destination, int oldSource);
    void packageSlotChanged(source_package& package, const orvo_string& slot);
    void packageMoved(source_package& package, const orvo_string& parameters);

    // The source under inspection, placeholder 0 included; null when outside the table.
    source_index* currentSource() const;
    // Source when it is a real source of the main router (1 up to the table's end), else null.
    source_index* validSource(int source) const;

    bool m_loaded = false;
    source_package* m_shownPackage = nullptr;
    orvo_string m_ptiInstance;
    orvo_string m_packagerRouterInstance;
    int m_ptiDevice = 0;
    int m_source = 0;
    bool m_packagerMode = false;
    int m_routerDevice = 0;
    int m_packagerRouterDevice = 0;
    std::vector<std::unique_ptr<dest_index>> m_destinations;
    std::vector<std::unique_ptr<source_index>> m_sources;
    std::vector<std::unique_ptr<source_package>> m_sourcePackages;
    std::vector<std::unique_ptr<dest_package>> m_destPackages;
};
