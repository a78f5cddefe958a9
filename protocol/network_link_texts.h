// network_link_texts.h: the words of the network link state exchange. A status display asks the
// link service of a workstation with an NS request whose text is kLinkQuery; the service answers
// with one NS text "key=value" for each key below. Both sides use these, so they cannot drift.
#pragma once

// The slot of a link device that the display and the service register for.
inline constexpr int kLinkSlot = 4096;

inline constexpr const char kLinkQuery[] = "?=?";
inline constexpr const char kLinkAddress[] = "address";
inline constexpr const char kLinkPeer[] = "peer";
inline constexpr const char kLinkPort[] = "port";
inline constexpr const char kLinkAlt[] = "alt";
// The overall state: 4 sends and receives, 3 receives only, anything else is broken.
inline constexpr const char kLinkStatus[] = "status";
inline constexpr int kLinkRxOnly = 3;
inline constexpr int kLinkTxRx = 4;
