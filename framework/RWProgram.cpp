/*
 * Answers where the program and its data live, from two process-wide values: an optional override
 * of the program folder and the application title. ProgramDir prefers the override over the
 * executable's folder, and RunsInstalled and DataDir both build on ProgramDir, so one
 * SetProgramDir call changes all three answers.
 */
#include "RWProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString GProgramDirOverride;
QString GApplicationTitle;
} // namespace

QString ApplicationTitle()
{
    return GApplicationTitle;
}

void SetApplicationTitle(const QString &title)
{
    GApplicationTitle = title;
}

QString ProgramDir()
{
    // An empty override means none is set, so the executable's own folder is used.
    if (!GProgramDirOverride.isEmpty())
        return GProgramDirOverride;
    return QCoreApplication::applicationDirPath();
}

QString ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

bool RunsInstalled()
{
    // Root may write anywhere, so the installed layout (the desktop entry in
    // ../share/applications) tells an installation apart from a build folder.
    const QDir dir(ProgramDir());
    // Either test is enough: a desktop entry in the shared layout marks an installation, and a
    // folder this process cannot write cannot hold its data either.
    return QFileInfo::exists(dir.filePath(QStringLiteral("../share/applications/") + ProgramName() + ".desktop"))
           || !QFileInfo(dir.path()).isWritable();
}

QString DataDir()
{
    const QString dir = ProgramDir();
    if (!RunsInstalled())
        return dir;
    // The per-user folder may not exist yet; mkpath is asked to create it before anyone writes
    // into it.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(appData);
    return appData;
}

void SetProgramDir(const QString &dir)
{
    GProgramDirOverride = QDir::cleanPath(dir);
    // An empty argument is cleared explicitly so that it always means no override.
    if (dir.isEmpty())
        GProgramDirOverride.clear();
}
