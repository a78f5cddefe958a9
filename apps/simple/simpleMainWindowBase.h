// simpleMainWindowBase.h: the form of the desktop program "simple", a frameless main window with
// one button that the derived window (simpleMainWindow) gives its meaning. Main (GUI) thread only.
#pragma once

#include <QMainWindow>

class QPushButton;
class QWidget;

class simpleMainWindowBase : public QMainWindow {
    Q_OBJECT

public:
    // The window flags of the form: a top-level window without a border.
    static constexpr Qt::WindowFlags kFormFlags = Qt::Window | Qt::FramelessWindowHint;

    // Builds the status bar, the central widget "qt_central_widget" and the button "pushButton1"
    // on it, sets the texts and the form's size. A null or empty name names the window
    // "simpleMainWindowBase".
    explicit simpleMainWindowBase(QWidget* parent = nullptr, const char* name = nullptr,
                                  Qt::WindowFlags flags = kFormFlags);
    ~simpleMainWindowBase() override;

    QPushButton* pushButton1() const { return m_pushButton1; }

public slots:
    // What a click of the button does; nothing here.
    virtual void buttonClicked();

protected slots:
    // Sets the caption and the button's text through the translation function.
    virtual void languageChange();

private:
    QWidget* m_centralWidget = nullptr;
    QPushButton* m_pushButton1 = nullptr;
};
