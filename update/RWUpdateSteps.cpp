/*
 * Runs and undoes the file system steps of an installation using only what is on disk, so each
 * call can be repeated after a crash. RunUpdateStep skips work that is already done.
 * UndoUpdateSteps walks the steps backwards; a move that replaced a file is undone by renaming
 * that file's kept copy back, which the Keep step made earlier through a hard link or a copy.
 */
#include "RWUpdateSteps.h"

#include "RWExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

// Unlike QFile::rename, replaces an existing target atomically.
bool Rename(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void Keep(const QString &from, const QString &to)
{
    // A hard link shares From's content, so when a later move renames a new file over From, To
    // still holds the old content.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    // A file system without hard links gets a copy.
    if (!QFile::copy(from, to))
        throw ERWError(QStringLiteral("Die Datei %1 konnte nicht nach %2 gesichert werden").arg(from, to));
}

// The Keep step that kept the move's target before it was replaced, if any.
const TRWUpdateStep *KeepOf(const QList<TRWUpdateStep> &steps, qsizetype moveIndex)
{
    // The search runs backwards from the move, so the nearest earlier Keep of the same target
    // counts.
    for (qsizetype i = moveIndex - 1; i >= 0; --i)
        if (steps[i].Kind == TRWUpdateStepKind::Keep && steps[i].From == steps[moveIndex].To)
            return &steps[i];
    return nullptr;
}

bool UndoStep(const QList<TRWUpdateStep> &steps, qsizetype index)
{
    const TRWUpdateStep &step = steps[index];
    switch (step.Kind) {
    case TRWUpdateStepKind::Folder:
        // A folder that holds anything else stays.
        QDir().rmdir(step.To);
        return true;
    case TRWUpdateStepKind::Keep:
        // In reverse order the move was undone first and has usually renamed the kept file back
        // already. If From is gone, the kept file is its only content and is renamed back;
        // otherwise From holds the old content and the kept file is dropped.
        if (!PathIsThere(step.To))
            return true;
        if (!PathIsThere(step.From))
            return Rename(step.To, step.From);
        return QFile::remove(step.To);
    case TRWUpdateStepKind::Move:
        if (const TRWUpdateStep *keep = KeepOf(steps, index))
            return !PathIsThere(keep->To) || Rename(keep->To, step.To);
        // Without a Keep the target was new: a source that is still there means the move never
        // ran.
        if (PathIsThere(step.From) || !PathIsThere(step.To))
            return true;
        return Rename(step.To, step.From);
    }
    return false;
}

} // namespace

bool PathIsThere(const QString &pPath)
{
    // QFileInfo::exists follows links and answers false for a broken one; isSymLink covers that
    // case.
    return QFileInfo::exists(pPath) || QFileInfo(pPath).isSymLink();
}

void RunUpdateStep(const TRWUpdateStep &pStep)
{
    switch (pStep.Kind) {
    case TRWUpdateStepKind::Folder:
        // mkdir creates a single level, so each parent folder needs its own earlier Folder step.
        if (!QFileInfo(pStep.To).isDir() && !QDir().mkdir(pStep.To))
            throw ERWError(QStringLiteral("Der Ordner %1 konnte nicht angelegt werden").arg(pStep.To));
        return;
    case TRWUpdateStepKind::Keep:
        if (!PathIsThere(pStep.To))
            Keep(pStep.From, pStep.To);
        return;
    case TRWUpdateStepKind::Move:
        // A source that is gone with its target present means the move ran before a crash.
        if (!PathIsThere(pStep.From) && PathIsThere(pStep.To))
            return;
        if (!Rename(pStep.From, pStep.To))
            throw ERWError(
                QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden").arg(pStep.From, pStep.To));
        return;
    }
}

bool UpdateStepImpossible(const TRWUpdateStep &pStep)
{
    return pStep.Kind == TRWUpdateStepKind::Move && !PathIsThere(pStep.From);
}

bool UndoUpdateSteps(const QList<TRWUpdateStep> &pSteps)
{
    // Going backwards undoes each move before the Keep that kept its target.
    for (qsizetype i = pSteps.size() - 1; i >= 0; --i)
        if (!UndoStep(pSteps, i))
            return false;
    return true;
}
