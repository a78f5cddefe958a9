#include "apps/simple/simpleMainWindowBase.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QStatusBar>
#include <QWidget>

simpleMainWindowBase::simpleMainWindowBase(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {
    setObjectName(name != nullptr && *name != '\0' ? name : "simpleMainWindowBase");
    statusBar();  // made on first use, as Qt 3's form did
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName("qt_central_widget");
    setCentralWidget(m_centralWidget);

    m_pushButton1 = new QPushButton(m_centralWidget);
    m_pushButton1->setObjectName("pushButton1");
    m_pushButton1->setGeometry(QRect(60, 49, 151, 81));

    languageChange();
    resize(QSize(1373, 787).expandedTo(minimumSizeHint()));
    // Qt 3 cleared the polished state here (clearWState); a Qt 6 widget is polished when it is
    // first shown, so nothing stands for it.
}

simpleMainWindowBase::~simpleMainWindowBase() = default;

void simpleMainWindowBase::buttonClicked() {}

void simpleMainWindowBase::languageChange() {
    // Qt 3's setCaption is setWindowTitle; the context is the form's, also for derived windows.
    setWindowTitle(QCoreApplication::translate("simpleMainWindowBase", "simple"));
    m_pushButton1->setText(
        QCoreApplication::translate("simpleMainWindowBase", "Navigate to\nRouter X"));
}
