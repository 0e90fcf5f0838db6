#pragma once

// The file system steps of one installation. Each step can be run again after a crash
// and undone from what the file system shows, so an interrupted installation is
// completed or undone at the next start (see RWUpdateJournal.h).

#include <QList>
#include <QString>

enum class TRWUpdateStepKind {
    Folder, // creates the folder To
    Keep,   // keeps From's present content at To (a hard link, else a copy); From stays
    Move,   // renames From to To, replacing what is there in one step
};

struct TRWUpdateStep
{
    TRWUpdateStepKind Kind;
    QString From; // full paths; empty for a folder
    QString To;

    bool operator==(const TRWUpdateStep &) const = default;
};

// Whether something is at the path; a broken link is too.
bool PathIsThere(const QString &pPath);

// Runs the step; a step that already ran is left as it is. Throws ERWError.
void RunUpdateStep(const TRWUpdateStep &pStep);

// Whether the step has not run and cannot run because what it needs is gone.
bool UpdateStepImpossible(const TRWUpdateStep &pStep);

// Undoes the steps in reverse order, each only as far as it ran; a move over a kept
// file brings the kept content back. Stops at the first step that cannot be undone and
// answers false, so that no kept content is removed while it may be the only copy.
bool UndoUpdateSteps(const QList<TRWUpdateStep> &pSteps);
