// library_loading.h: loading libraries by their Windows names, on POSIX. The client libraries find
// the comms server and the drivers through locator libraries named "portalSwap.dll",
// "drvLocator.dll" and "rtrLocator.dll", and reach the interface library "orvoif32" by ordinal;
// this is where such names become shared objects.
#pragma once

#include <cstdint>

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

// The name an ordinal is exported under by our libraries: ordinal 2 is the symbol "orvo_ordinal_2".
#define ORVO_ORDINAL_SYMBOL(n) orvo_ordinal_##n
// What GetProcAddress takes for an ordinal, as on Windows.
#define MAKEINTRESOURCEA(n) \
    (reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint16_t>(n))))

// Loads a library by its Windows name: "name.dll" (any case of ".dll") or a name without an
// extension is the shared object "name.so". A name without a folder is looked up beside the
// program first, then in each folder of ORVO_LIBRARY_PATH (colon-separated), in that order; a
// name with a folder is that file (a Windows-form path is mapped as every file is). Null and a
// last error when nothing loads; the loader's reason goes to the debug output.
HMODULE LoadLibraryA(const char* name);
// The folders (joined by ':') searched after the program's own while ORVO_LIBRARY_PATH is not
// set: our programs give the folder the build puts the locator libraries in. Window thread,
// before the first LoadLibraryA.
void setDefaultLibraryPath(const char* folders);
// An export by name, or by ordinal (a value below 0x10000, see MAKEINTRESOURCEA); null and a last
// error when the library has no such export.
FARPROC GetProcAddress(HMODULE library, const char* name);
// Unloads once for every load; FALSE for a null library.
int FreeLibrary(HMODULE library);
