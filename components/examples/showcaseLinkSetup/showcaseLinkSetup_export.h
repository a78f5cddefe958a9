// showcaseLinkSetup_export.h: what the setup library exports. The library is built with hidden
// visibility, so only the classes marked with this macro are seen by the components linking it.
#pragma once

#define ORVO_SHOWCASE_LINK_API __attribute__((visibility("default")))
