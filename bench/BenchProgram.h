#pragma once

#include "KCDB.h"
#include "KCSettings.h"
#include "RWProgram.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

// Runs a benchmark as the program runs: widgets offscreen unless a display is asked
// for, a temporary program folder with its own settings and the match database opened
// there. The exit code: 1 when the database cannot be opened or pRun fails.
inline int RunWithMatchDatabase(int argc, char **argv, const std::function<bool(const QTemporaryDir &)> &pRun)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    SetProgramDir(programDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, programDir.filePath("config"));
    TKCSettings settings;
    const bool complete = OpenDatabase(nullptr) && pRun(programDir);
    FreeMatchDB();
    SetProgramDir(QString());
    return complete ? 0 : 1;
}
