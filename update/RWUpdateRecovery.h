#pragma once

// At start: an installation a crash interrupted is completed or undone from its journal
// (RWUpdateJournal.h), and what an interrupted download left is removed.

#include <QString>

enum class TRWRecovery {
    Completed,  // every step of the installation ran
    Undone,     // the program folder is as it was before
    UndoFailed, // the staging folder stays, with the old files
    Dropped,    // a download that never got to the installation
    Busy,       // another running program owns the folder
};

// Completes an installation that a crash interrupted when every file it still needs
// is there and no undo had begun, else undoes it. Throws ERWError when its journal
// cannot be read (the folder then stays).
TRWRecovery RecoverStagingFolder(const QString &pStagingDir, const QString &pProgramDir);
