#pragma once

// The match database: its five tables, their links, the start-up that creates
// and upgrades the file, and the delete rules of matches and teams.

#include "RWDatabase.h"
#include "RWDatasource.h"

#include <QLatin1String>
#include <QPointer>
#include <QString>

class IProgress;

enum : int {
    tidMatches = 6001,
    tidSituationen = 6002,
    tidTags = 6003,
    tidTeams = 6004,
    tidTreeNodes = 6005,
};

// Table names.
inline constexpr QLatin1String tnMatches("Spiele");
inline constexpr QLatin1String tnSituationen("Situationen");
inline constexpr QLatin1String tnTags("Tags");
inline constexpr QLatin1String tnTeams("Teams");
inline constexpr QLatin1String tnTreeNodes("TreeNodes");

// Column names; a name used by several tables is declared once.
inline constexpr QLatin1String fnID("ID");
inline constexpr QLatin1String fnBezeichnung("Bezeichnung");
inline constexpr QLatin1String fnDatum("Datum");
inline constexpr QLatin1String fnIDHomeTeam("IDHomeTeam");
inline constexpr QLatin1String fnIDGastTeam("IDGastTeam");
inline constexpr QLatin1String fnHeimErgebnis("HeimErgebnis");
inline constexpr QLatin1String fnGastErgebnis("GastErgebnis");
inline constexpr QLatin1String fnHeimZwischenergebnis("HeimZwischenergebnis");
inline constexpr QLatin1String fnGastZwischenergebnis("GastZwischenergebnis");
inline constexpr QLatin1String fnVideotyp("Videotyp");
inline constexpr QLatin1String fnVideodatei("Videodatei");
inline constexpr QLatin1String fnIDMatch("IDMatch");
inline constexpr QLatin1String fnPosition("Position");
inline constexpr QLatin1String fnKickclock("Kickclock");
inline constexpr QLatin1String fnPeriodtime("Periodtime");
inline constexpr QLatin1String fnPeriod("Period");
inline constexpr QLatin1String fnSituation("Situation");
inline constexpr QLatin1String fnKommentar("Kommentar");
inline constexpr QLatin1String fnIDTeam("IDTeam");
inline constexpr QLatin1String fnIDParentNode("IDParentNode");
inline constexpr QLatin1String fnName("Name");
inline constexpr QLatin1String fnLevel("Level");
inline constexpr QLatin1String fnCaption("Caption");
inline constexpr QLatin1String fnCollapsed("Collapsed");

// The periods 1 to 5 of a match have a start and an end column each.
inline constexpr int KCPeriodColumnCount = 5;
// "PeriodStart1" ... "PeriodStart5".
QString PeriodStartFieldName(int pPeriod);
// "PeriodEnd1" ... "PeriodEnd5".
QString PeriodEndFieldName(int pPeriod);

class TTblDefMatches : public TRWTableDef
{
public:
    bool DefineFields() override;
};

class TTblDefSituationen : public TRWTableDef
{
public:
    bool DefineFields() override;
};

class TTblDefTags : public TRWTableDef
{
public:
    bool DefineFields() override;
};

class TTblDefTeams : public TRWTableDef
{
public:
    bool DefineFields() override;
};

// The saved tag tree has an ident column but no audit columns.
class TTblDefTreeNodes : public TRWTableDef
{
public:
    bool DefineFields() override;
};

// The wrappers of the five tables, made by InitDatasource.
class TKCTableLo : public TRWADODatasource
{
public:
    using TRWADODatasource::TRWADODatasource;
};

// Deleting a match deletes its tags and tree nodes with it, all or nothing, and
// then, with AutoDeleteVideo, its video file unless another match still uses it.
class TTBLMatches : public TKCTableLo
{
public:
    using TKCTableLo::TKCTableLo;

protected:
    void DoBeforeDelete() override;
    void DoAfterDeleteCommitted() override;

private:
    void DeleteUnusedVideoFile(const QString &pVideoFile);
    // True when a stored match resolves to the same file, or when that cannot be read.
    bool VideoFileInUse(const QString &pFileName) const;

    QString FDeletedVideoFile;
};

class TTBLSituationen : public TKCTableLo
{
public:
    using TKCTableLo::TKCTableLo;
};

class TTBLTags : public TKCTableLo
{
public:
    using TKCTableLo::TKCTableLo;
};

// A team that a match or a tag uses cannot be deleted.
class TTBLTeams : public TKCTableLo
{
public:
    using TKCTableLo::TKCTableLo;

protected:
    void DoBeforeDelete() override;
};

class TTBLTreeNodes : public TKCTableLo
{
public:
    using TKCTableLo::TKCTableLo;
};

class TKCDB : public TRWDBAdo
{
public:
    // Construct with TDBLo::Create<TKCDB>(owner, name), which runs the start-up
    // sequence.
    TKCDB(QObject *AOwner, const QString &pDatabaseName);

    bool DefineTables() override;
    bool DefineLinks() override;

    // Creates missing tables and adds missing columns; a progress window shows
    // the work when there is any. False when a statement failed.
    bool UpdateDatabase();

protected:
    // Called after each table the structure check handled.
    virtual void DoTableChecked(const QString &pTableName);

private:
    IProgress *FProgress = nullptr; // while UpdateDatabase runs
};

// The program's match database; empty before OpenDatabase, after FreeMatchDB and
// when the database could not be created or opened.
extern QPointer<TKCDB> MatchDB;

// The database file: <DataDir>/<database name>.db.
QString MatchDatabaseFileName();

// Creates the file when missing, makes MatchDB with the owner and brings the
// structure up to date. A file that cannot be created or opened is told to the
// user once and leaves MatchDB empty. False when anything failed.
bool OpenDatabase(QObject *AOwner);

// Frees MatchDB and clears the reference.
void FreeMatchDB();
