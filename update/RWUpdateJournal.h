#pragma once

// The journal of one installation, in its staging folder: the steps, written in full
// before the first of them runs, then one line per step done and a line when an undo
// began. Paths are kept relative to the program folder.

#include "RWUpdateSteps.h"

#include <QList>
#include <QString>

struct TRWJournalState
{
    QList<TRWUpdateStep> Steps; // full paths
    int Done = 0;               // the steps before this one ran; this one may have
    bool UndoBegun = false;
};

class TRWUpdateJournal
{
public:
    // pFileName: the journal in the staging folder.
    TRWUpdateJournal(const QString &pFileName, const QString &pProgramDir);

    QString FileName() const { return FFileName; }

    // Writes the steps so that a crash leaves either no journal or the whole of it.
    void Begin(const QList<TRWUpdateStep> &pSteps);
    void StepDone(int pIndex);
    void UndoBegun();

    // Throws ERWError when the journal cannot be read.
    TRWJournalState Read() const;

private:
    void Append(const QByteArray &pLine);

    QString FFileName;
    QString FProgramDir;
};
