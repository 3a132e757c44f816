// The application object of a GUI test program or screenshot tool, set up as the programs
// set theirs up: the window kit's host services installed for its lifetime and the
// program's icons registered. The platform is the one the environment names.
#pragma once

#include <QApplication>

#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"

namespace testsupport {

class GuiApplication {
public:
    // `argc` must outlive the object (QApplication keeps a reference to it).
    GuiApplication(int& argc, char** argv, void (*registerIcons)());
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

    QApplication& Application() { return application_; }

private:
    QApplication application_;
    platform::qt::QtHostServices host_;
    platform::ScopedHostServices installed_;
};

}  // namespace testsupport
