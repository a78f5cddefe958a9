// orvoif32_interface.h: the clients' one copy of the interface library orvoif32, loaded by the
// first client that attaches in link mode 2 and kept for the life of the process, since the
// window it sends from lives that long. qdClient and the driver clients share it. Window thread
// only.
#pragma once

#include "protocol/orvoif32_entries.h"

// Loads orvoif32 unless it is loaded already. Nothing happens when the library is missing, and
// a later call tries again.
void loadOrvoif32();

// Ordinal 2 of the loaded library; null while it is not loaded.
orvoif32_send_entry orvoif32Send();

// What a client window answers to VEKM_IF_DATA: ordinal 1's answer, or 0 without the library.
LRESULT orvoif32Data(HWND window, WPARAM wParam, LPARAM lParam);
