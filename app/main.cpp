#include "KCMain.h"
#include "KCPaintForm.h"
#include "KCSettings.h"
#include "RWExportUi.h"
#include "RWGerman.h"
#include "RWProgram.h"
#include "RWUiPresenters.h"
#include "RWWebUpdate.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    // libvlc draws into an X window; under Wayland go through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    InstallGermanLanguage();
    SetApplicationTitle("Kickclock");
    QApplication::setOrganizationName("VANDOLT");
    InstallUiPresenters();
    TExcelGridExporter gridExporter; // the grids' export action writes Excel files
    SetGridExporter(&gridExporter);
    // Every window and dialog shows the program's mark.
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/kickclock-48.png"));
    icon.addFile(QStringLiteral(":/icons/kickclock-128.png"));
    QApplication::setWindowIcon(icon);

    // Before anything of the program folder is used, an update a crash cut off is
    // completed or undone.
    RecoverInterruptedUpdates();

    // The settings object exists before the main window and outlives it.
    TKCSettings settings;
    int exitCode = 0;
    {
        TFrmMain mainWindow;
        TPaintForm paintWindow(&mainWindow); // exists hidden; each snapshot opens a window of its own
        mainWindow.show();
        exitCode = app.exec();
    }
    return exitCode;
}
