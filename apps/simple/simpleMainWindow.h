// simpleMainWindow.h: the desktop program's window. Its caption names this workstation, its
// geometry comes from the command line, and its button asks the comms server to have this
// workstation's panel host show the router panel, then lowers the window below the others so
// that the panel is seen. Main (GUI) thread only; the comms server is reached on that thread.
#pragma once

#include <QStringList>

#include "apps/simple/simpleMainWindowBase.h"

class simpleMainWindow : public simpleMainWindowBase {
    Q_OBJECT

public:
    // The infodriver whose slot N belongs to workstation N, and what the button writes there.
    static constexpr int kTargetDevice = 998;
    static constexpr const char* kRequestText = "PX examples/router/routerMappedComplex";

    // Reads the workstation number for the caption and sets the geometry from arguments (the
    // program's whole command line, the program path included).
    explicit simpleMainWindow(const QStringList& arguments, QWidget* parent = nullptr,
                              const char* name = nullptr);
    ~simpleMainWindow() override;

public slots:
    // Attaches a fresh client to the comms server, writes the request into this workstation's
    // slot, lowers the window and lets the client go. Without a server nothing is sent; with
    // workstation 0 the client refuses the index with its debug line.
    void buttonClicked() override;
};
