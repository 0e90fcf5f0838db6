/*
 * Decides the fate of one staging folder left from an earlier run. It first takes the folder's
 * lock, so a folder whose owner still runs is left alone. A folder without a journal is removed.
 * With a journal, the remaining steps are run when no undo had started and each of them can still
 * run; otherwise the undo is marked in the journal and every step is undone, and the folder is
 * removed only when that succeeds.
 */
#include "RWUpdateRecovery.h"

#include "RWExceptions.h"
#include "RWUpdateInstaller.h"
#include "RWUpdateJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

bool CanComplete(const TRWJournalState &state)
{
    for (int i = state.Done; i < state.Steps.size(); ++i) {
        const TRWUpdateStep &step = state.Steps[i];
        // The step the crash may have caught ran when its file is already in place.
        const bool mayHaveRun = i == state.Done && PathIsThere(step.To);
        // A move whose source is gone can be skipped only when it is the step at Done and its
        // target exists, which means it ran just before the crash.
        if (UpdateStepImpossible(step) && !mayHaveRun)
            return false;
    }
    return true;
}

bool Complete(TRWUpdateJournal &journal, const TRWJournalState &state)
{
    try {
        for (int i = state.Done; i < state.Steps.size(); ++i) {
            RunUpdateStep(state.Steps[i]);
            journal.StepDone(i);
        }
        return true;
    } catch (const ERWError &) {
        // A failed step leads to the undo, which also reverses the steps that just ran.
        return false;
    }
}

} // namespace

TRWRecovery RecoverStagingFolder(const QString &pStagingDir, const QString &pProgramDir)
{
    QLockFile lock(TRWUpdateStaging::LockFileName(pStagingDir));
    lock.setStaleLockTime(0); // only a lock whose program ended is stale
    // A wait of 0 makes this answer at once; a folder whose lock is held gives Busy.
    if (!lock.tryLock(0))
        return TRWRecovery::Busy;
    const auto removeFolder = [&] {
        // The lock is released first, which deletes its lock file, and then the folder goes with
        // everything in it.
        lock.unlock();
        QDir(pStagingDir).removeRecursively();
    };
    TRWUpdateJournal journal(TRWUpdateStaging::JournalFileName(pStagingDir), pProgramDir);
    if (!PathIsThere(journal.FileName())) {
        removeFolder();
        return TRWRecovery::Dropped;
    }
    const TRWJournalState state = journal.Read();
    if (!state.UndoBegun && CanComplete(state) && Complete(journal, state)) {
        removeFolder();
        return TRWRecovery::Completed;
    }
    try {
        // The undo is marked before it starts, so a crash during the undo makes the next start
        // undo again instead of completing.
        journal.UndoBegun();
    } catch (const ERWError &) {
        // The undo goes by the file system.
    }
    // On failure the folder stays, since it may hold the only copy of replaced files.
    if (!UndoUpdateSteps(state.Steps))
        return TRWRecovery::UndoFailed;
    removeFolder();
    return TRWRecovery::Undone;
}
