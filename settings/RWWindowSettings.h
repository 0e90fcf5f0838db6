#pragma once

// Window placement stored in the application's registry section.

#include "RWReg.h"

class QWidget;

// Places the window where it was last saved, at least as large as the minimum
// (0 = none) and inside the work area of its screen; shows it unless it is hidden
// and to be maximized. With pSetConstraints the minimum becomes its minimum size.
void RestoreWindowSettings(TAppRegSettings &pSettings, QWidget *pWindow, int pMinWidth, int pMinHeight,
                           bool pSetConstraints);
// Only the position, kept inside the work area; size and state stay.
void RestoreWindowPosition(TAppRegSettings &pSettings, QWidget *pWindow);
// Always whether the window is maximized; its bounds only in normal state, so a
// maximized or minimized window keeps the last normal placement.
void SaveWindowSettings(TAppRegSettings &pSettings, QWidget *pWindow);
