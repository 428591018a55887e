// The program: the splash starts it up and hands over to the main window.
#include <QApplication>

#include "app/frmMain.h"
#include "app/frmOpen.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zd4410"));

    auto splash = std::make_unique<frmOpen>();
    if (!splash->Form_Load(QApplication::arguments())) return 0;
    splash->Form_Activate();
    std::unique_ptr<frmMain> window = splash->takeMainWindow();
    splash.reset();  // the splash is unloaded once the main window is up
    if (!window || window->programEnded()) return 0;
    return QApplication::exec();
}
