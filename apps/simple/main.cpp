// simple: the desktop program that has this workstation's panel host show the router panel. It
// reaches the comms server over the desktop bus named by ORVO_DESKTOP.
//   simple [/x=N] [/y=N] [/w=N] [/h=N]   the window's geometry (default 0 40 1280 924)
#include <QApplication>
#include <QStringList>

#include "apps/simple/simpleMainWindow.h"
#include "apps/simple/simple_startup.h"
#include "platform/win32/library_loading.h"

int main(int argc, char** argv) {
    setDefaultLibraryPath(ORVO_LOCATOR_FOLDER);  // portalSwap and orvoif32 for its client
    QApplication application(argc, argv);
    // Set once the application exists, not before as Qt 3 allowed: Qt 6 finds its platform
    // plug-in through the library paths while it builds the application.
    QApplication::setLibraryPaths({qtLibraryPath()});
    // arguments() is Qt 3's argc()/argv(): the command line without Qt's own options.
    simpleMainWindow window(QApplication::arguments());
    window.show();
    return application.exec();
}
