/*
 * Defines the five tables of the match database and their links, and opens the database into the
 * global MatchDB. OpenDatabase frees any earlier database, follows a redirect file or creates the
 * database file, builds a TKCDB, checks that its schema can be read, and then lets UpdateDatabase
 * add missing tables and columns. The table wrappers carry the delete rules. A match takes its
 * tags and tree nodes with it in one transaction, and only after the commit may its video file be
 * removed. A team that a match or tag still uses refuses to be deleted.
 */
#include "KCDB.h"

#include "KCSettings.h"
#include "RWDARowWriter.h"
#include "RWDBCheck.h"
#include "RWMessages.h"
#include "RWProgram.h"
#include "RWProgress.h"
#include "RWUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

QPointer<TKCDB> MatchDB;

namespace {

template <class TTable>
TDBTableClass DatasetClass()
{
    // Returns a factory that makes the table's wrapper with the owner it is given.
    return [](QObject *AOwner) -> QObject * { return new TTable(AOwner); };
}

void ShowDatabaseError(const QString &pFileName, const QString &pWhat)
{
    ShowError(
        QStringLiteral("Die Datenbank \"%1\" kann nicht %2 werden").arg(QDir::toNativeSeparators(pFileName), pWhat));
}

// A file that is no database connects but fails at the first read.
bool CanReadSchema(const TKCDB &pDatabase)
{
    if (!pDatabase.Connected())
        return false;
    try {
        pDatabase.DBConnection()->Connection()->SchemaTables();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString PeriodStartFieldName(int pPeriod)
{
    // For example, PeriodStartFieldName(3) gives "PeriodStart3".
    return QStringLiteral("PeriodStart%1").arg(pPeriod);
}

QString PeriodEndFieldName(int pPeriod)
{
    return QStringLiteral("PeriodEnd%1").arg(pPeriod);
}

bool TTblDefMatches::DefineFields()
{
    // The base fields come first; a false result from the base stops the definition.
    if (!TRWTableDef::DefineFields())
        return false;
    AddStrField(fnBezeichnung, 100, {_fldOptRequired}, QString(), QStringLiteral("Bezeichnung"), 50);
    // The match list is sorted by date and searched in the label: an index of both
    // finds its first screen without reading the whole table.
    AddDateField(fnDatum, {_fldOptRequired, _fldOptIndex}, QStringLiteral("Datum"), 10)->IndexedWith = {fnBezeichnung};
    AddLinkField(fnIDHomeTeam, {_fldOptRequired});
    AddLinkField(fnIDGastTeam, {_fldOptRequired});
    AddIntField(fnHeimErgebnis, 4, {}, QStringLiteral("Heimergebnis"));
    AddIntField(fnGastErgebnis, 4, {}, QStringLiteral("Gastergebnis"));
    AddIntField(fnHeimZwischenergebnis, 4, {}, QStringLiteral("Heim Zwischenergebnis"));
    AddIntField(fnGastZwischenergebnis, 4, {}, QStringLiteral("Gast Zwischenergebnis"));
    AddIntField(fnVideotyp, 1, {}, QStringLiteral("Videoquelle"));
    AddStrField(fnVideodatei, 255, {}, QString(), QStringLiteral("Videodatei"));
    // Adds ten columns, alternating PeriodStart1, PeriodEnd1 and so on up to PeriodEnd5.
    for (int period = 1; period <= KCPeriodColumnCount; ++period) {
        AddIntField(PeriodStartFieldName(period), 10);
        AddIntField(PeriodEndFieldName(period), 10);
    }
    return true;
}

bool TTblDefSituationen::DefineFields()
{
    if (!TRWTableDef::DefineFields())
        return false;
    AddStrField(fnBezeichnung, 100, {_fldOptRequired}, QString(), QStringLiteral("Bezeichnung"), 50);
    return true;
}

bool TTblDefTags::DefineFields()
{
    if (!TRWTableDef::DefineFields())
        return false;
    AddLinkField(fnIDMatch, {_fldOptRequired});
    AddIntField(fnPosition, 10, {}, QStringLiteral("Zeitmarke"));
    AddIntField(fnKickclock, 10, {}, QStringLiteral("Spielminute"));
    AddIntField(fnPeriodtime, 10, {}, QStringLiteral("Spielminute in Spielzeit"));
    AddIntField(fnPeriod, 2, {}, QStringLiteral("Spielzeit"));
    AddStrField(fnSituation, 100, {}, QString(), QStringLiteral("Spielsituation"), 30);
    AddStrField(fnKommentar, 100, {}, QString(), QStringLiteral("Kommentar"), 30);
    AddLinkField(fnIDTeam);
    AddLinkField(fnIDParentNode);
    return true;
}

bool TTblDefTeams::DefineFields()
{
    if (!TRWTableDef::DefineFields())
        return false;
    AddStrField(fnName, 50, {_fldOptRequired}, QString(), QStringLiteral("Name"), 50);
    return true;
}

bool TTblDefTreeNodes::DefineFields()
{
    // The option is removed before the base call, because the base defines its fields according to
    // the options.
    Options.Exclude(TblOptPrefixDates);
    if (!TRWTableDef::DefineFields())
        return false;
    AddLinkField(fnIDMatch);
    AddLinkField(fnIDTeam);
    AddLinkField(fnIDParentNode);
    AddIntField(fnLevel, 3);
    AddStrField(fnCaption, 80, {_fldOptRequired}, QString(), QStringLiteral("Beschriftung"), 50);
    AddBooleanField(fnCollapsed);
    return true;
}

void TTBLMatches::DoBeforeDelete()
{
    TKCTableLo::DoBeforeDelete();
    // Cleared first, so that if any step below throws, FDeletedVideoFile stays empty and no video
    // is removed afterwards.
    FDeletedVideoFile.clear();
    // The file name and ident are read while the current row still exists.
    const QString videoFile = GetString(fnVideodatei);
    const QVariant ident = RecordIdent();
    // The match row goes in the same transaction as its tags and tree nodes; the
    // dataset's own delete that follows finds nothing left to delete.
    TDATransaction transaction(*Dataset()->Connection());
    // Tags and tree nodes are deleted before the match row, inside the same transaction.
    DeleteLinkedRecords(tidTags);
    DeleteLinkedRecords(tidTreeNodes);
    TDARowWriter(*Dataset()->Connection(), TableName()).Delete({IdentFieldName(), TDAFieldType::ftAutoInc, ident});
    transaction.Commit();
    // Set only after Commit has returned, for DoAfterDeleteCommitted to use.
    FDeletedVideoFile = videoFile;
}

// Only once the match's rows are gone for good: a rolled-back delete keeps its video.
void TTBLMatches::DoAfterDeleteCommitted()
{
    // std::exchange takes the name and empties the field, so a later call finds nothing to remove.
    DeleteUnusedVideoFile(std::exchange(FDeletedVideoFile, QString()));
}

void TTBLMatches::DeleteUnusedVideoFile(const QString &pVideoFile)
{
    // Nothing happens without a name, or when AutoDeleteVideo is off.
    if (IsBlank(pVideoFile) || !KCSettings().AutoDeleteVideo())
        return;
    const QString fileName = KCSettings().BuildFileName(pVideoFile);
    // Only a regular file that no remaining match resolves to is removed; the deleted match's row
    // is already gone, so it does not count as a user.
    if (QFileInfo(fileName).isFile() && !VideoFileInUse(fileName))
        QFile::remove(fileName);
}

bool TTBLMatches::VideoFileInUse(const QString &pFileName) const
{
    try {
        TDAQuery query;
        query.SetConnection(Dataset()->Connection());
        // Reads every stored video name, resolves each with BuildFileName and compares it with
        // SameName, so different stored forms of one file still match.
        query.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(fnVideodatei, TableName()));
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            const QString stored = query.Fields(0)->AsString();
            if (!IsBlank(stored) && SameName(KCSettings().BuildFileName(stored), pFileName))
                return true;
        }
        return false;
    } catch (const std::exception &) {
        // A failing query counts as in use, so the file is kept.
        return true;
    }
}

void TTBLTeams::DoBeforeDelete()
{
    TKCTableLo::DoBeforeDelete();
    // The user learns what still holds the team, so that it can be freed first.
    QString usedBy;
    // Matches are checked before tags, so a team used by both is reported as used in a match.
    if (LinkedRecordCount(tidMatches, fnIDHomeTeam) > 0 || LinkedRecordCount(tidMatches, fnIDGastTeam) > 0)
        usedBy = QStringLiteral("in einem Spiel");
    else if (LinkedRecordCount(tidTags, fnIDTeam) > 0)
        usedBy = QStringLiteral("in Markierungen");
    if (!usedBy.isEmpty()) {
        ShowError(QStringLiteral("Das Team wird noch %1 verwendet und kann nicht gelöscht werden.").arg(usedBy));
        // Thrown after the message is shown, so the delete stops.
        throw ESilentAbort();
    }
}

TKCDB::TKCDB(QObject *AOwner, const QString &pDatabaseName) : TRWDBAdo(AOwner, pDatabaseName)
{
    AutoIncSupported = true;
}

bool TKCDB::DefineTables()
{
    // The && chain stops at the first table that cannot be added.
    return AddTable(tidMatches, tnMatches, TableDefClass<TTblDefMatches>(), QString(), DatasetClass<TTBLMatches>())
           && AddTable(tidSituationen, tnSituationen, TableDefClass<TTblDefSituationen>(), QString(),
                       DatasetClass<TTBLSituationen>())
           && AddTable(tidTags, tnTags, TableDefClass<TTblDefTags>(), QString(), DatasetClass<TTBLTags>())
           && AddTable(tidTeams, tnTeams, TableDefClass<TTblDefTeams>(), QString(), DatasetClass<TTBLTeams>())
           && AddTable(tidTreeNodes, tnTreeNodes, TableDefClass<TTblDefTreeNodes>(), QString(),
                       DatasetClass<TTBLTreeNodes>());
}

bool TKCDB::DefineLinks()
{
    // Teams are linked to matches twice, once for each team column, and once to tags.
    return AddLink(tidMatches, tidTags, fnIDMatch) && AddLink(tidMatches, tidTreeNodes, fnIDMatch)
           && AddLink(tidTeams, tidMatches, fnIDHomeTeam) && AddLink(tidTeams, tidMatches, fnIDGastTeam)
           && AddLink(tidTeams, tidTags, fnIDTeam);
}

bool TKCDB::UpdateDatabase()
{
    TRWDatabaseCheck check(nullptr, this);
    // DoTableChecked steps the progress only while FProgress is set, so any call during
    // PerformCheck steps nothing.
    check.CallbackFunc = [this](const QString &pTableName) { DoTableChecked(pTableName); };
    // A true result from the check means nothing needs changing, and no progress window appears.
    if (check.PerformCheck())
        return true;
    const std::unique_ptr<IProgress> progress = BeginProgress(parent());
    progress->SetComment(QStringLiteral("Datenbank-Anpassung"));
    // One step per missing or invalid table; for example, 2 missing and 1 invalid give a maximum
    // of 3.
    progress->SetMax(int(check.TablesMissing().size() + check.TablesInvalid().size()));
    FProgress = progress.get();
    // Correcting runs only when creating succeeded; FProgress is reset before progress is freed at
    // return.
    const bool updated = check.CreateMissingTables() && check.CorrectInvalidTables();
    FProgress = nullptr;
    return updated;
}

void TKCDB::DoTableChecked(const QString &)
{
    if (FProgress)
        FProgress->StepIt();
}

QString MatchDatabaseFileName()
{
    return DataDir() + '/' + KCSettings().DatabaseName() + QStringLiteral(".db");
}

bool OpenDatabase(QObject *AOwner)
{
    // The earlier database is freed first, so both early failures below leave MatchDB empty.
    FreeMatchDB();
    // A .UDL or .DSN file beside the program leads to another database: no file is made.
    const QString redirectFile = RedirectFileName(KCSettings().DatabaseName());
    const QString fileName = redirectFile.isEmpty() ? MatchDatabaseFileName() : redirectFile;
    // A file is created only when it is missing and no redirect file exists.
    if (redirectFile.isEmpty() && !QFileInfo::exists(fileName) && !CreateDatabaseFile(fileName)) {
        ShowDatabaseError(fileName, QStringLiteral("angelegt"));
        return false;
    }
    auto *database = TDBLo::Create<TKCDB>(AOwner, KCSettings().DatabaseName());
    // A database that connects but whose schema cannot be read is deleted here and never reaches
    // MatchDB.
    if (!CanReadSchema(*database)) {
        delete database;
        ShowDatabaseError(fileName, QStringLiteral("geöffnet"));
        return false;
    }
    // MatchDB is set before the upgrade, so it stays set even when UpdateDatabase returns false.
    MatchDB = database;
    return MatchDB->UpdateDatabase();
}

void FreeMatchDB()
{
    // Deleting a null pointer does nothing, so a second call has no effect.
    delete MatchDB.data();
    MatchDB.clear();
}
