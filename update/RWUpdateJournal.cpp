/*
 * Writes and reads the journal of one installation, one space-separated line per entry: a fixed
 * header, then one line per step (kind, source, target), then "done N" lines and possibly one
 * "undo" line. Begin must come first and writes the whole list of steps in one replace, so a
 * half-written list never exists. StepDone and UndoBegun append one line each and force it to disk
 * before returning. Read turns the file back into a TRWJournalState with full paths, so recovery
 * can tell which steps ran and whether an undo had started.
 */
#include "RWUpdateJournal.h"

#include "RWExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <optional>

#include <unistd.h>

namespace {

// Read rejects any file whose first line differs, so a change to the line format needs a new
// header.
const QByteArray Header = QByteArrayLiteral("kickclock update journal 1");
const QByteArray DoneWord = QByteArrayLiteral("done");
const QByteArray UndoWord = QByteArrayLiteral("undo");

// KindWord and KindOf map kinds to their words and back; KindOf tries the kinds listed in its
// loop, so a new kind must be added in both places.
const char *KindWord(TRWUpdateStepKind kind)
{
    switch (kind) {
    case TRWUpdateStepKind::Folder:
        return "folder";
    case TRWUpdateStepKind::Keep:
        return "keep";
    case TRWUpdateStepKind::Move:
        return "move";
    }
    return "";
}

std::optional<TRWUpdateStepKind> KindOf(const QByteArray &word)
{
    for (const TRWUpdateStepKind kind : {TRWUpdateStepKind::Folder, TRWUpdateStepKind::Keep, TRWUpdateStepKind::Move})
        if (word == KindWord(kind))
            return kind;
    return std::nullopt;
}

// A path relative to the program folder, one word in its line and readable by a person.
QByteArray JournalPath(const QDir &programDir, const QString &path)
{
    // Percent-encoding with "/" left alone turns a space into "%20", so a path is always one word
    // of its line. For example, with program folder "/opt/p", "/opt/p/lib/my file.so" is stored as
    // "lib/my%20file.so". An empty path, such as a Folder step's From, becomes an empty word
    // between two spaces.
    return path.isEmpty() ? QByteArray() : QUrl::toPercentEncoding(programDir.relativeFilePath(path), "/");
}

ERWError Unreadable(const QString &fileName)
{
    return ERWError(QStringLiteral("Das Protokoll des Updates %1 ist nicht lesbar").arg(fileName));
}

} // namespace

TRWUpdateJournal::TRWUpdateJournal(const QString &pFileName, const QString &pProgramDir)
    : FFileName(pFileName), FProgramDir(pProgramDir)
{
}

void TRWUpdateJournal::Begin(const QList<TRWUpdateStep> &pSteps)
{
    const QDir programDir(FProgramDir);
    QSaveFile file(FFileName); // written in full, synced and renamed into place
    if (file.open(QIODevice::WriteOnly)) {
        file.write(Header + '\n');
        for (const TRWUpdateStep &step : pSteps)
            file.write(QByteArray(KindWord(step.Kind)) + ' ' + JournalPath(programDir, step.From) + ' '
                       + JournalPath(programDir, step.To) + '\n');
    }
    // A failed open or write also makes commit fail, so this one check covers every failure, and
    // an existing journal is then left untouched.
    if (!file.commit())
        throw ERWError(QStringLiteral("Das Protokoll des Updates %1 kann nicht geschrieben werden: %2")
                           .arg(FFileName, file.errorString()));
}

void TRWUpdateJournal::StepDone(int pIndex)
{
    // Read accepts a done line only when its number equals the count so far, so steps must be
    // marked in order from 0; "done 2" right after "done 0" makes the journal unreadable.
    Append(DoneWord + ' ' + QByteArray::number(pIndex));
}

void TRWUpdateJournal::UndoBegun()
{
    Append(UndoWord);
}

void TRWUpdateJournal::Append(const QByteArray &pLine)
{
    QFile file(FFileName);
    const QByteArray line = pLine + '\n';
    // The line is flushed and synced before returning, so a step marked done survives a crash. The
    // check stops at a failed open, so fsync never gets an invalid handle.
    if (!file.open(QIODevice::Append) || file.write(line) != line.size() || !file.flush()
        || ::fsync(file.handle()) != 0)
        throw ERWError(QStringLiteral("Das Protokoll des Updates %1 kann nicht geschrieben werden: %2")
                           .arg(FFileName, file.errorString()));
}

TRWJournalState TRWUpdateJournal::Read() const
{
    QFile file(FFileName);
    // A missing file, a failed open and a wrong first line all give the same error.
    if (!file.open(QIODevice::ReadOnly) || file.readLine().trimmed() != Header)
        throw Unreadable(FFileName);
    const QDir programDir(FProgramDir);
    // An empty word stays an empty path; any other word becomes a cleaned full path below the
    // program folder.
    const auto fullPath = [&](const QByteArray &encoded) {
        return encoded.isEmpty() ? QString() : QDir::cleanPath(programDir.filePath(QUrl::fromPercentEncoding(encoded)));
    };
    TRWJournalState state;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith('\n'))
            break; // cut off by a crash while it was written: that step counts as not marked
        const QList<QByteArray> words = line.trimmed().split(' ');
        // Three words starting with a kind word are a step. Because of the encoding above, a
        // Folder line reads as the kind, an empty word and the folder.
        if (words.size() == 3 && KindOf(words[0])) {
            state.Steps.append({*KindOf(words[0]), fullPath(words[1]), fullPath(words[2])});
        } else if (words.size() == 2 && words[0] == DoneWord && words[1].toInt() == state.Done) {
            ++state.Done;
        } else if (words.size() == 1 && words[0] == UndoWord) {
            state.UndoBegun = true;
        } else {
            throw Unreadable(FFileName);
        }
    }
    return state;
}
