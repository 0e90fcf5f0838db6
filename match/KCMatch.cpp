/*
 * Keeps the one open match in memory and moves it between the user's dialogs and the match
 * database. LoadMatch and NewMatch close the current match first, and closing stores it. ReadMatch
 * fills FMatch from the matches table's current row and looks up the team names in the teams
 * table. Every write goes through Store, which runs a lambda of write steps in one transaction
 * after noting the keys held before. On any exception Store cancels pending edits and restores
 * those keys, so the match stays in memory as the user left it.
 */
#include "KCMatch.h"

#include "KCDB.h"
#include "KCSettings.h"
#include "RWDAQuery.h"
#include "RWDataAccess.h"
#include "RWExceptions.h"
#include "RWGerman.h"
#include "RWMessages.h"
#include "RWQueryBuilder.h"
#include "RWUtils.h"

namespace {

// A write that could not be done; the message tells the user why.
class EMatchNotStored : public ERWError
{
public:
    using ERWError::ERWError;
};

// Periods are numbered from 1 to PeriodCount; this guards the index into Periods in
// CalcRelativePosition, where 0 and 6 fall outside.
bool IsValidPeriod(int pPeriod)
{
    return pPeriod >= 1 && pPeriod <= PeriodCount;
}

// The wrapper of a table of the match database, opened in single-record view.
std::unique_ptr<TRWDatasourceHi> CreateTable(int pTableID)
{
    // A null datasource passes through as a null pointer so EnsureOpen can answer false; a
    // datasource of the wrong kind is treated as a programming error instead.
    std::unique_ptr<TRWDatasource> table(InitDatasource(MatchDB, nullptr, pTableID, false));
    auto *navigable = dynamic_cast<TRWDatasourceHi *>(table.get());
    if (table && !navigable)
        throw EProgrammingError(QStringLiteral("Falsche Datenquelle für Tabelle %1").arg(pTableID));
    // Release comes only after the check, so the throw above still frees the table; ownership then
    // moves to the derived pointer.
    table.release();
    return std::unique_ptr<TRWDatasourceHi>(navigable);
}

// Creates the wrapper on first use (again when the database object was replaced)
// and opens it; false without a match database or when it cannot be opened.
bool EnsureOpen(std::unique_ptr<TRWDatasourceHi> &vTable, int pTableID, bool pWaitCursor)
{
    // Without a match database nothing can be opened, and callers read false as "not loaded" or
    // "not stored".
    if (!MatchDB)
        return false;
    // A wrapper bound to an older database object is dropped, so the table is rebuilt against the
    // current MatchDB.
    if (vTable && vTable->Database() != MatchDB)
        vTable.reset();
    if (!vTable)
        vTable = CreateTable(pTableID);
    if (!vTable)
        return false;
    // View mode and cursor are set only before the first Execute; a table that is already active
    // is reused as it is.
    if (!vTable->Active()) {
        vTable->SetViewMode(dsViewSingle);
        vTable->ShowWaitCursor = pWaitCursor;
        vTable->Execute();
    }
    // Execute may leave the table inactive, so the answer is read back from the table rather than
    // assumed.
    return vTable->Active();
}

// Discards an unposted append or edit, so a rolled-back store leaves no pending row in the
// wrapper.
void CancelEditing(TRWDatasource *pTable)
{
    if (pTable && pTable->Editing())
        pTable->Cancel();
}

} // namespace

TMatchHandler::TMatchHandler(IMatchDialogs *pDialogs) : FDialogs(pDialogs)
{
}

TMatchHandler::~TMatchHandler()
{
    // A store that fails here has already told the user; nothing may leave a destructor.
    try {
        // Closing stores an open match, so the match is written when the handler goes away; a
        // false answer has already been shown to the user.
        CloseMatch();
    } catch (const std::exception &e) {
        ShowException(e);
    }
}

bool TMatchHandler::OpenMatchTable()
{
    return EnsureOpen(FDatasource, tidMatches, true);
}

bool TMatchHandler::OpenTeamTable()
{
    return EnsureOpen(FDSTeams, tidTeams, false);
}

bool TMatchHandler::Active() const
{
    // A match counts as open only once it has a database key, which it gets from the first
    // successful WriteMatchRecord or from ReadMatch.
    return !FMatch.ID().isNull();
}

QString TMatchHandler::CurrentFileName() const
{
    // No path is built for a blank stored name.
    if (!Active() || IsBlank(FMatch.FileName()))
        return QString();
    return KCSettings().BuildFileName(FMatch.FileName());
}

QString TMatchHandler::CurrentMatchTitle() const
{
    if (!Active())
        return QString();
    return JoinNonEmpty(JoinNonEmpty(FMatch.HomeTeam(), FMatch.GuestTeam(), QStringLiteral(" - ")),
                        DateToStr(FMatch.Date()), QStringLiteral(" "));
}

bool TMatchHandler::FileNameChanged() const
{
    return !SameFileName(FOrgFileName, FMatch.FileName());
}

void TMatchHandler::ReadMatch()
{
    // Reads the row the table's cursor stands on; past the end nothing changes.
    if (!FDatasource || FDatasource->Eof())
        return;
    TRWDatasourceHi &row = *FDatasource;
    // Cleared first, so the team names, which are read only when found below, cannot carry over
    // from the previous match.
    FMatch.Clear();
    FMatch.SetID(row.RecordIdent());
    FMatch.SetDate(row.GetDate(fnDatum));
    FMatch.SetIDHomeTeam(row.GetValue(fnIDHomeTeam));
    FMatch.SetIDGuestTeam(row.GetValue(fnIDGastTeam));
    // Missing results read as 0, but missing interim results read as TimeNotSet (-1);
    // WriteMatchRecord turns a negative interim result back into NULL.
    FMatch.SetHomeResult(row.GetInteger(fnHeimErgebnis, 0));
    FMatch.SetGuestResult(row.GetInteger(fnGastErgebnis, 0));
    FMatch.SetHomeInterimResult(row.GetInteger(fnHeimZwischenergebnis, TimeNotSet));
    FMatch.SetGuestInterimResult(row.GetInteger(fnGastZwischenergebnis, TimeNotSet));
    FMatch.SetFileName(row.GetString(fnVideodatei));
    FMatch.SetVideoType(row.GetInteger(fnVideotyp, 0));
    // The name as stored, against which FileNameChanged compares later edits.
    FOrgFileName = FMatch.FileName();
    // Each period mark that is not set reads as TimeNotSet.
    for (int period = 1; period <= PeriodCount; ++period) {
        TPeriodTimes &times = FMatch.Periods[period];
        times.StartPosition = row.GetInteger(PeriodStartFieldName(period), TimeNotSet);
        times.EndPosition = row.GetInteger(PeriodEndFieldName(period), TimeNotSet);
    }
    // Without the teams table the team keys are loaded but the names stay empty.
    if (!OpenTeamTable())
        return;
    if (FDSTeams->FindRecByID(FMatch.IDHomeTeam()))
        FMatch.SetHomeTeam(FDSTeams->GetString(fnName));
    if (FDSTeams->FindRecByID(FMatch.IDGuestTeam()))
        FMatch.SetGuestTeam(FDSTeams->GetString(fnName));
}

bool TMatchHandler::LoadMatch()
{
    // The current match is stored and closed before the choice dialog opens; if that store fails,
    // the match stays open and no dialog is shown.
    if (!FDialogs || !OpenMatchTable() || !CloseMatch())
        return false;
    QVariant chosen;
    if (!FDialogs->ChooseMatch(chosen))
        return false;
    // Only a key that still finds its row is read; otherwise no match is open after the close
    // above.
    if (FDatasource->FindRecByID(chosen)) {
        ReadMatch();
        // Tags are loaded only when the row gave the match a key.
        if (Active())
            FTags.Load(&FMatch);
    }
    return true;
}

bool TMatchHandler::NewMatch()
{
    if (!FDialogs)
        return false;
    TMatch entered;
    // The dialog fills a separate TMatch and runs before closing, so Cancel leaves the current
    // match untouched.
    if (!FDialogs->EditMatch(entered, true, false, FVideoFilter) || !CloseMatch())
        return false;
    FMatch = entered;
    // The new match has no stored file name, so FileNameChanged reports any non-empty name it has.
    FOrgFileName.clear();
    // Storing at once gives the new match its key and makes it Active.
    return SaveMatch();
}

bool TMatchHandler::EditMatch()
{
    if (!FDialogs)
        return false;
    // Home and guest of a stored match stay as they are.
    return FDialogs->EditMatch(FMatch, false, !FMatch.IDHomeTeam().isNull(), FVideoFilter);
}

bool TMatchHandler::SaveMatch()
{
    // Only the match record and its teams are written here; the tree and the tags are written by
    // CloseMatch.
    return Store([this] { WriteMatchRecord(); });
}

bool TMatchHandler::CloseMatch()
{
    // Without an open match nothing is stored and the handler is only cleared. The record comes
    // first because WriteTags uses the key it gets, and WriteTree comes before WriteTags so the
    // tags carry their places in the tree.
    if (Active() && !Store([this] {
            WriteMatchRecord();
            WriteTree();
            WriteTags();
        }))
        return false;
    DiscardMatch();
    return true;
}

void TMatchHandler::DiscardMatch()
{
    FMatch.Clear();
    FTags.Clear();
    FOrgFileName.clear();
}

bool TMatchHandler::DeleteTag(TVideoTag *pVideoTag)
{
    return FTags.DeleteItem(pVideoTag);
}

int TMatchHandler::CalcRelativePosition(int pPosition, int pKickclock, int pPeriodTime, int pPeriod) const
{
    // Period 0 (in no period) is read as period 1. Example: period 1 starts at 10000, period 2 is
    // unmarked, pPeriodTime is 30000 and pKickclock is 2730000; the result is 2740000, from
    // kick-off, rather than period 2's estimated start plus 30000.
    const int period = pPeriod == 0 ? 1 : pPeriod;
    const qint64 kickoff = FMatch.CalcPeriodStart(1);
    // A negative time counts as not set. The period time is tried first, then the match time, and
    // last the raw position.
    if (pPeriodTime >= 0) {
        // An unmarked period has only an estimated start; a known match time is exact.
        if (IsValidPeriod(period) && FMatch.Periods[period].StartPosition == TimeNotSet && pKickclock >= 0)
            return int(kickoff + pKickclock);
        // The sum is formed in 64 bits before it is narrowed back to int.
        return int(qint64(FMatch.CalcPeriodStart(period)) + pPeriodTime);
    }
    if (pKickclock >= 0)
        return int(kickoff + pKickclock);
    return pPosition;
}

bool TMatchHandler::Store(const std::function<void()> &pWrite)
{
    // The keys are taken before any write, so TakeBack can withdraw the keys that the writes
    // assign.
    const TStoredKeys before = KeysBefore();
    // The tag list is told where a store begins; EndStore(true) after the commit or
    // EndStore(false) in TakeBack closes it.
    FTags.BeginStore();
    // Reset for each store, so TakeBack informs the tree only of a rollback it took part in.
    FTreeWritten = false;
    QString reason;
    try {
        if (!OpenMatchTable())
            throw EMatchNotStored(QStringLiteral("Die Datenbank ist nicht geöffnet"));
        // Commit runs only after every write step has returned; an exception skips it and lands in
        // the handlers below.
        TDATransaction transaction(*MatchDB->DBConnection()->Connection());
        pWrite();
        transaction.Commit();
        FTags.EndStore(true);
        return true;
    } catch (const ESilentAbort &) {
        // the reason was shown where it arose
    } catch (const EDatabaseError &e) {
        // For database errors, the connection's failure text is used when MatchDB still exists.
        reason = MatchDB ? MatchDB->DBConnection()->Connection()->FailureText(e.Message()) : e.Message();
    } catch (const ERWError &e) {
        reason = e.Message();
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    // Keys are restored on every failure path, including the silent abort; with an empty reason
    // only the general message is shown.
    TakeBack(before);
    ShowError(JoinNonEmpty(reason,
                           QStringLiteral("Das Spiel \"%1\" konnte nicht gespeichert werden und bleibt mit allen "
                                          "Änderungen geöffnet")
                               .arg(JoinNonEmpty(FMatch.HomeTeam(), FMatch.GuestTeam(), QStringLiteral(" - "))),
                           QStringLiteral("\n\n")));
    return false;
}

TMatchHandler::TStoredKeys TMatchHandler::KeysBefore() const
{
    // Only the keys and the stored file name are saved; the match's other fields keep the user's
    // edits.
    return {FMatch.ID(), FMatch.IDHomeTeam(), FMatch.IDGuestTeam(), FOrgFileName};
}

void TMatchHandler::TakeBack(const TStoredKeys &pKeys)
{
    // Pending edits on both tables are cancelled first, so their half-written rows are not posted
    // later.
    CancelEditing(FDatasource.get());
    CancelEditing(FDSTeams.get());
    FMatch.SetID(pKeys.ID);
    FMatch.SetIDHomeTeam(pKeys.IDHomeTeam);
    FMatch.SetIDGuestTeam(pKeys.IDGuestTeam);
    FOrgFileName = pKeys.OrgFileName;
    FTags.EndStore(false);
    // The tree hears of the rollback only if this store reached WriteTree while a view was set.
    if (FTreeView && FTreeWritten)
        FTreeView->StoreRolledBack();
}

void TMatchHandler::WriteMatchRecord()
{
    // New team names are appended inside the store's transaction; after a rollback TakeBack
    // restores the null keys, so the next try adds them again.
    FMatch.SetIDHomeTeam(FindOrAddTeam(FMatch.HomeTeam(), FMatch.IDHomeTeam()));
    FMatch.SetIDGuestTeam(FindOrAddTeam(FMatch.GuestTeam(), FMatch.IDGuestTeam()));
    // A match needs both team keys, and this throw aborts the whole store.
    if (FMatch.IDHomeTeam().isNull() || FMatch.IDGuestTeam().isNull())
        throw EMatchNotStored(QStringLiteral("Heimmannschaft und Gegner müssen angegeben sein"));
    TRWDatasourceHi &row = *FDatasource;
    // A match without a key gets a new row; a key that no longer finds its row fails rather than
    // creating a duplicate.
    if (FMatch.ID().isNull())
        row.Append();
    else if (!row.FindRecByID(FMatch.ID()))
        throw EMatchNotStored(QStringLiteral("Das Spiel ist nicht mehr in der Datenbank"));
    row.SetValue(fnBezeichnung, JoinNonEmpty(FMatch.HomeTeam(), FMatch.GuestTeam(), QStringLiteral(" - ")));
    // An invalid date is written as NULL.
    row.SetValue(fnDatum, FMatch.Date().isValid() ? QVariant(FMatch.Date()) : QVariant());
    row.SetValue(fnIDHomeTeam, FMatch.IDHomeTeam());
    row.SetValue(fnIDGastTeam, FMatch.IDGuestTeam());
    row.SetValue(fnHeimErgebnis, FMatch.HomeResult());
    row.SetValue(fnGastErgebnis, FMatch.GuestResult());
    // A negative interim result (TimeNotSet) is stored as NULL, matching what ReadMatch reads back
    // as -1.
    const auto interim = [](int pResult) { return pResult < 0 ? QVariant() : QVariant(pResult); };
    row.SetValue(fnHeimZwischenergebnis, interim(FMatch.HomeInterimResult()));
    row.SetValue(fnGastZwischenergebnis, interim(FMatch.GuestInterimResult()));
    row.SetValue(fnVideodatei, FMatch.FileName());
    row.SetValue(fnVideotyp, FMatch.VideoType());
    for (int period = 1; period <= PeriodCount; ++period) {
        row.SetValue(PeriodStartFieldName(period), FMatch.Periods[period].StartPosition);
        row.SetValue(PeriodEndFieldName(period), FMatch.Periods[period].EndPosition);
    }
    // The key is read after RecSave, when an appended row has one.
    row.RecSave();
    FMatch.SetID(row.RecordIdent());
    FOrgFileName = FMatch.FileName();
}

// Categories first: they receive the keys that the tags' places refer to.
void TMatchHandler::WriteTree()
{
    // Set before SaveMatchNodes, so a failure inside it is still rolled back in the tree.
    FTreeWritten = FTreeView != nullptr;
    // The tags' places are updated only when the tree stored its categories.
    if (FTreeView && FTreeView->SaveMatchNodes())
        FTreeView->UpdateTags(FTags);
}

void TMatchHandler::WriteTags()
{
    // The list tells the user itself why it could not store the tags.
    if (!FTags.Save(FMatch.ID()))
        throw ESilentAbort();
}

QVariant TMatchHandler::FindOrAddTeam(const QString &pName, const QVariant &pKey)
{
    // An existing key is kept without comparing the name; a blank name keeps a null key, which
    // WriteMatchRecord rejects.
    if (!pKey.isNull() || IsBlank(pName) || !OpenTeamTable())
        return pKey;
    // An existing team with the same name is reused before a new one is appended.
    const QVariant found = FindTeam(pName);
    if (!found.isNull())
        return found;
    FDSTeams->Append();
    // Stored trimmed, as FindTeam compares the trimmed name, so " Foo " and "Foo" find the same
    // row.
    FDSTeams->SetValue(fnName, pName.trimmed());
    FDSTeams->Post();
    return FDSTeams->RecordIdent();
}

// The exact name without regard to case (the column's collation), never a pattern:
// "100%" or "A_B" name only themselves.
QVariant TMatchHandler::FindTeam(const QString &pName) const
{
    // The name is bound as a parameter, not put into the SQL text, so quotes in a name need no
    // escaping.
    TQueryBuilder builder;
    builder.SetDatabase(MatchDB);
    builder.AddTable(tidTeams);
    builder.AddClause(builder.SQLField(tnTeams, fnName) + QStringLiteral("=:TEAMNAME"));
    TDAQuery query;
    query.SetConnection(FDSTeams->Dataset()->Connection());
    builder.DefineQuery(&query);
    query.ParamByName(QStringLiteral("TEAMNAME")).Value = pName.trimmed();
    query.Open();
    // No row gives a null key, which FindOrAddTeam takes as the signal to append.
    if (query.IsEmpty())
        return QVariant();
    return query.FieldByName(FDSTeams->IdentFieldName())->Value();
}
