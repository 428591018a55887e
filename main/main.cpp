// The program: the splash starts it up and hands over to the main window.
#include <QApplication>

#include "app/EndSignals.h"
#include "app/ProgramEnd.h"
#include "app/QtTranslations.h"
#include "app/frmMain.h"
#include "app/frmOpen.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zd4410"));
    // Without it the standard buttons stay in English; the program still runs.
    if (!QtTranslations::Install())
        qWarning("Qt's translations for the interface language were not found in %s",
                 qPrintable(QtTranslations::Folder()));

    // A termination signal ends the program through its own steps, so the port is closed and its
    // lock file goes; until the main window is up, the immediate end does that.
    frmMain* mainWindow = nullptr;
    EndSignals::Install([&mainWindow](int signalNumber) {
        if (mainWindow)
            mainWindow->EndOnSignal(signalNumber);
        else
            ProgramEnd::End(128 + signalNumber);
    });

    auto splash = std::make_unique<frmOpen>();
    if (!splash->Form_Load(QApplication::arguments())) return 0;
    splash->Form_Activate();
    std::unique_ptr<frmMain> window = splash->takeMainWindow();
    splash.reset();  // the splash is unloaded once the main window is up
    if (!window || window->programEnded()) return 0;
    mainWindow = window.get();
    const int code = QApplication::exec();
    mainWindow = nullptr;
    return code;
}
