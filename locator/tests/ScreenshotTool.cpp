// Opens the locator dialog with a sample location, saves a picture of it, and closes it:
//   tandrel_screenshot <file.png> [scale]
// Runs on any platform plugin (offscreen, or a display such as xvfb-run's, where the picture
// is taken from the screen).
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <cstdio>

#include "locator/BrowserLauncher.h"
#include "locator/LocatorDialog.h"
#include "locator/LocatorIcons.h"
#include "locator/LocatorResources.h"
#include "platform/qt/TemplateDialog.h"
#include "testsupport/GuiApplication.h"
#include "testsupport/WindowPicture.h"

namespace {

class NoBrowser final : public locator::BrowserLauncher {
public:
    HRESULT CreateBrowser(platform::ComPtr<IWebBrowser2>*) override { return E_NOTIMPL; }
    bool IsBrowserWindow(IWebBrowser2*, HWND) override { return false; }
    void BringToFront(IWebBrowser2*, HWND) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tandrel_screenshot <file.png> [scale]\n");
        return 2;
    }
    testsupport::GuiApplication application(argc, argv, locator::RegisterLocatorIcons);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    bool saved = false;
    QTimer::singleShot(300, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<platform::qt::TemplateDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            if (auto* field = qobject_cast<QComboBox*>(dialog->Control(locator::IDC_LOCATION)))
                field->setEditText(QStringLiteral("/home/user/palisar.xml"));
            QApplication::processEvents();
            QPixmap picture = testsupport::GrabWindow(*dialog);
            if (scale > 1.0) picture = picture.scaled(picture.size() * scale);
            saved = testsupport::SavePicture(picture, path);
            dialog->End(IDCANCEL);
        }
    });
    NoBrowser launcher;
    locator::LocatorDialog dialog(launcher);
    dialog.DoModal(nullptr);
    if (!saved) std::fprintf(stderr, "tandrel_screenshot: no picture saved\n");
    return saved ? 0 : 1;
}
