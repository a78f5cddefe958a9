#include "client/orvoif32_interface.h"

#include "platform/win32/library_loading.h"

namespace {

struct interface_entries {
    orvoif32_data_entry data = nullptr;
    orvoif32_send_entry send = nullptr;
};

interface_entries& interfaceEntries() {
    static interface_entries entries;
    return entries;
}

}  // namespace

void loadOrvoif32() {
    interface_entries& entries = interfaceEntries();
    if (entries.send != nullptr) return;
    HMODULE library = LoadLibraryA("orvoif32");
    if (library == nullptr) return;
    entries.data =
        reinterpret_cast<orvoif32_data_entry>(GetProcAddress(library, MAKEINTRESOURCEA(1)));
    entries.send =
        reinterpret_cast<orvoif32_send_entry>(GetProcAddress(library, MAKEINTRESOURCEA(2)));
}

orvoif32_send_entry orvoif32Send() { return interfaceEntries().send; }

LRESULT orvoif32Data(HWND window, WPARAM wParam, LPARAM lParam) {
    const orvoif32_data_entry dataEntry = interfaceEntries().data;
    return dataEntry != nullptr ? dataEntry(window, wParam, lParam) : 0;
}
