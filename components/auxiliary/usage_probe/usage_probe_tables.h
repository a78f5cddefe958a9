// usage_probe_tables.h: the records push-to-indicate keeps per router entry. One table per kind,
// indexed by the device's own numbers; entry 0 is a placeholder that no database ever names.
// The component owns every record; the lists inside a record only point at records of the other
// tables and are rebuilt together with them.
#pragma once

#include <vector>

#include "platform/strings/orvo_string.h"
#include "platform/strings/orvo_stringlist.h"

// A destination of the main router and the source routed to it.
struct dest_index {
    explicit dest_index(int destIndex) : index(destIndex) {}

    int index;
    int source = 0;  // 0 until a revertive tells
    orvo_string name = "Empty";
};

// A source package of the packager router, with the destination packages that use it.
struct source_package {
    explicit source_package(int packageIndex) : index(packageIndex) {}

    orvo_stringlist finally;   // destination-package numbers
    orvo_stringlist directly;  // destination-package numbers
    orvo_string name;
    orvo_string detail;  // database 2 of the packager router
    orvo_string counts = "0/0";
    int index;
    int hdSource = 0;  // main-router source it is built on; 0 = none
    bool received = false;
};

// A source of the main router, with the destinations routed to it and the packages built on it.
struct source_index {
    explicit source_index(int sourceIndex) : index(sourceIndex) {}

    int index;
    orvo_string name = "Empty";
    std::vector<dest_index*> destinations;  // in the order they were routed
    std::vector<source_package*> packages;  // in the order they were found
};

// A destination package of the packager router.
struct dest_package {
    explicit dest_package(int packageIndex) : index(packageIndex) {}

    int index;
    orvo_string name;
};
