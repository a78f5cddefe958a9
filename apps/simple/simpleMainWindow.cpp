#include "apps/simple/simpleMainWindow.h"

#include <QPushButton>

#include "apps/simple/simple_startup.h"
#include "client/qdClient.h"
#include "client/qdConfig.h"

simpleMainWindow::simpleMainWindow(const QStringList& arguments, QWidget* parent, const char* name)
    : simpleMainWindowBase(parent, name) {
    setWindowTitle(simpleCaption(workstationNumber()));
    connect(pushButton1(), &QPushButton::clicked, this, &simpleMainWindow::buttonClicked);
    setGeometry(commandLineGeometry(arguments));
}

simpleMainWindow::~simpleMainWindow() = default;

void simpleMainWindow::buttonClicked() {
    // A client of its own for each click: nothing stays attached between clicks.
    qdClient client(nullptr, "qdClient");
    client.connect(kLinkModeInterface);
    // Workstation 0 closes the text with the client's own number.
    client.infoWrite(kTargetDevice, client.workstation(), kRequestText, false, 0);
    // Qt 6's lower() stands for SetWindowPos(HWND_BOTTOM, SWP_NOMOVE | SWP_NOSIZE): the panel the
    // host is about to show is then not hidden behind this window.
    lower();
}
