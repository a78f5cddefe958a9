// showcaseLinkSetup.h: the chain table of the chain demo, shared by every showcaseLink component
// of a process. The library reads showcaseLink.ini of the configuration directory once, when the
// process first loads it, into one object (g_showcaseLinkSetupObj), and deletes it when the last
// load is undone. Main thread only, like the components that use it.
#pragma once

#include <map>

#include "components/examples/showcaseLinkSetup/showcaseLinkItem.h"
#include "components/examples/showcaseLinkSetup/showcaseLinkSetup_export.h"

class ORVO_SHOWCASE_LINK_API showcaseLinkSetup {
public:
    // Reads the table. A missing file or one without sections gives an empty table; a section
    // whose name is no number is skipped, and a chain number given twice keeps its first section
    // and is reported in one debug text after the whole file.
    showcaseLinkSetup();
    showcaseLinkSetup(const showcaseLinkSetup& other);
    showcaseLinkSetup& operator=(const showcaseLinkSetup& other);
    virtual ~showcaseLinkSetup();

    // The process's object (null when it could not be made); writes one debug text.
    static showcaseLinkSetup* getObject();

    // A copy of chain id, or an invalid item when the table has none.
    showcaseLinkItem getChainById(int id) const;

    static showcaseLinkSetup* g_showcaseLinkSetupObj;
    static unsigned int g_refCount;

private:
    void load();

    std::map<int, showcaseLinkItem> chains;
};
