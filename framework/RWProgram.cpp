#include "RWProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString GProgramDirOverride;
QString GApplicationTitle;
}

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
    if (!GProgramDirOverride.isEmpty())
        return GProgramDirOverride;
    return QCoreApplication::applicationDirPath();
}

QString ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString DataDir()
{
    const QString dir = ProgramDir();
    if (QFileInfo(dir).isWritable())
        return dir;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(appData);
    return appData;
}

void SetProgramDir(const QString &dir)
{
    GProgramDirOverride = QDir::cleanPath(dir);
    if (dir.isEmpty())
        GProgramDirOverride.clear();
}
