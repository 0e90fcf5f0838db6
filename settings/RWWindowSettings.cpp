/*
 * Restores and saves a window's placement in its application's section as WindowX, WindowY,
 * WindowWidth, WindowHeight and Maximized. Restoring reads the stored values, using the window's
 * current ones where a value is missing, passes them with the work area of the window's screen to
 * FitWindow or FitPosition, and applies the result. Saving always writes the maximized flag but
 * writes the bounds only in normal state.
 */
#include "RWWindowSettings.h"

#include "RWWindowPlacement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QRect WorkArea(const QWidget *window)
{
    // The window's own screen, else the primary one; with no screen at all the empty rectangle
    // makes the fit leave position and size alone.
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A stored size that is not positive was never a window's size: keep the current one.
int StoredLength(const TWinRegistry &registry, const QString &section, const QString &ident, int current)
{
    const int stored = registry.ReadInteger(section, ident, current);
    return stored > 0 ? stored : current;
}

bool IsNormalState(const QWidget *window)
{
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace

void RestoreWindowSettings(TAppRegSettings &pSettings, QWidget *pWindow, int pMinWidth, int pMinHeight,
                           bool pSetConstraints)
{
    const QRect stored(pSettings.ReadInteger(pSettings.Section(), "WindowX", pWindow->x()),
                       pSettings.ReadInteger(pSettings.Section(), "WindowY", pWindow->y()),
                       StoredLength(pSettings, pSettings.Section(), "WindowWidth", pWindow->width()),
                       StoredLength(pSettings, pSettings.Section(), "WindowHeight", pWindow->height()));
    const bool maximized = pSettings.ReadBool(pSettings.Section(), "Maximized", false);
    const TWindowFit fit = FitWindow(stored, QSize(pMinWidth, pMinHeight), WorkArea(pWindow));

    pWindow->move(fit.Bounds.topLeft());
    pWindow->resize(fit.Bounds.size());
    // A minimum is set only on an axis that asked for one, so 0 leaves the widget's existing
    // minimum; the value set is the fitted one, cut to the work area.
    if (pSetConstraints) {
        if (pMinHeight > 0)
            pWindow->setMinimumHeight(fit.MinSize.height());
        if (pMinWidth > 0)
            pWindow->setMinimumWidth(fit.MinSize.width());
    }
    // A hidden window to be maximized is shown maximized by its owner later on.
    if (!pWindow->isVisible() && !maximized)
        pWindow->show();
    if (maximized) {
        pWindow->setWindowState(pWindow->windowState() | Qt::WindowMaximized);
        // Processes pending events so the maximize is handled before the caller goes on.
        QCoreApplication::processEvents();
    }
}

void RestoreWindowPosition(TAppRegSettings &pSettings, QWidget *pWindow)
{
    const QPoint stored(pSettings.ReadInteger(pSettings.Section(), "WindowX", pWindow->x()),
                        pSettings.ReadInteger(pSettings.Section(), "WindowY", pWindow->y()));
    pWindow->move(FitPosition(stored, pWindow->size(), WorkArea(pWindow)));
}

void SaveWindowSettings(TAppRegSettings &pSettings, QWidget *pWindow)
{
    pSettings.WriteBool(pSettings.Section(), "Maximized", pWindow->isMaximized());
    // Minimized, maximized or full-screen bounds are not the normal placement, so the stored one
    // is kept for the next restore.
    if (!IsNormalState(pWindow))
        return;
    pSettings.WriteInteger(pSettings.Section(), "WindowX", pWindow->x());
    pSettings.WriteInteger(pSettings.Section(), "WindowY", pWindow->y());
    pSettings.WriteInteger(pSettings.Section(), "WindowWidth", pWindow->width());
    pSettings.WriteInteger(pSettings.Section(), "WindowHeight", pWindow->height());
}
