// showcaseLinkItem.h: one chain of the chain demo's table, as showcaseLinkSetup reads it from one
// section of showcaseLink.ini: the chain number, two destination indexes and the router instances
// the chain's child controls are given. A plain copyable record exported by the setup library.
#pragma once

#include "components/examples/showcaseLinkSetup/showcaseLinkSetup_export.h"
#include "platform/strings/orvo_string.h"

class ORVO_SHOWCASE_LINK_API showcaseLinkItem {
public:
    // An invalid item: every number 0, every text empty.
    showcaseLinkItem();
    showcaseLinkItem(const showcaseLinkItem& other);
    showcaseLinkItem& operator=(const showcaseLinkItem& other);
    virtual ~showcaseLinkItem();

    // True when the item names a chain (id is not 0).
    bool isValid() const;

    int id = 0;  // the section name as an unsigned decimal number
    int destA = 0;
    int destB = 0;
    orvo_string firstDeviceA;
    orvo_string secondDeviceA;
    orvo_string firstDeviceB;
    orvo_string secondDeviceB;
    orvo_string twoByOne;
};
