#pragma once

// The dataset ("query") of the data-access layer: SQL with named parameters, field
// objects, a client-side rowset, a cursor and an edit buffer that writes single
// rows back by the ident column and fires the dataset events. Where the engine
// allows it, rows are read from the open statement only as far as they are
// needed: a grid over a large table shows its first screen without reading all.

#include "RWDAField.h"
#include "RWDARowWriter.h"
#include "RWDataAccess.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

enum class TDADatasetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

// Edit and insert hold the edit buffer.
inline bool IsEditState(TDADatasetState state)
{
    return state == TDADatasetState::dsEdit || state == TDADatasetState::dsInsert;
}

class TDAQuery;
class QSqlRecord;

// What a view of the query's rows (a grid) is told. Row numbers count the rows as
// RowCount and RowValue see them.
enum class TDALinkEvent {
    Reopened,    // rows read again or the query closed: everything changed
    RowInserted, // a new record appeared at the row (insert or append began)
    RowRemoved,  // the row is gone (deleted, or an insert was cancelled)
    RowChanged,  // values of the row changed
    CursorMoved  // the current row is now the given one (-1: none)
};

class IDADataLink
{
public:
    virtual ~IDADataLink() = default;
    virtual void DatasetEvent(TDAQuery &pQuery, TDALinkEvent pEvent, int pRow) = 0;
};

struct TDAParam
{
    QString Name;
    QVariant Value;
};

class TDAQuery : public QObject, private IDAOpenCursor
{
public:
    using TEvent = std::function<void(TDAQuery &)>;
    using TFieldEvent = std::function<void(TDAQuery &, TDAField *)>;

    explicit TDAQuery(QObject *owner = nullptr);
    ~TDAQuery() override;

    TDAConnection *Connection() const { return FConnection; }
    void SetConnection(TDAConnection *connection);

    QString SQL() const { return FSQL; }
    // Closes the query and finds its parameters; values of parameters that keep
    // their names are kept.
    void SetSQL(const QString &sql);
    void ClearSQL() { SetSQL(QString()); }

    // Rows read from the open statement as far as they are needed, the rest in
    // small portions while the event loop is idle; where the engine allows it.
    // The open statement keeps other programs from writing to a SQLite file until
    // all rows are read, so this is for large lists that are shown, not edited.
    bool ReadOnDemand() const { return FReadOnDemand; }
    void SetReadOnDemand(bool value) { FReadOnDemand = value; }

    // At most this many rows are read; 0 reads all.
    int MaxRecords() const { return FMaxRecords; }
    void SetMaxRecords(int maxRecords) { FMaxRecords = maxRecords; }

    QList<TDAParam> &Params() { return FParams; }
    TDAParam *FindParam(const QString &name);
    // Throws EProgrammingError for an unknown name.
    TDAParam &ParamByName(const QString &name);

    // Field objects. Without any, opening creates one per result column and closing
    // removes them again; fields added before opening stay.
    int FieldCount() const { return int(FFields.size()); }
    TDAField *Fields(int index) const { return FFields.at(size_t(index)).get(); }
    TDAField *FindField(const QString &name) const;
    TDAField *FieldByName(const QString &name) const; // throws EDatabaseError
    // Attaches a field as the last one; an open query is closed and reopened.
    TDAField *AddField(std::unique_ptr<TDAField> field);
    void ClearFields();

    // The table written by Post and Delete (default: the first table after FROM)
    // and its ident column (default: the first auto-increment field).
    QString UpdateTableName() const;
    void SetUpdateTableName(const QString &name) { FUpdateTableName = name; }
    QString KeyFieldName() const;
    void SetKeyFieldName(const QString &name) { FKeyFieldName = name; }

    // A detail query takes its parameters from the master's fields of the same
    // name and is read again whenever the master's current record changes.
    TDAQuery *MasterSource() const { return FMaster; }
    void SetMasterSource(TDAQuery *master);

    void Open();
    void Close();
    bool Active() const { return FState != TDADatasetState::dsInactive; }
    void Requery();
    TDADatasetState State() const { return FState; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FRows.empty(); }
    // Counted by the engine while rows are still to be read.
    int RecordCount() const;
    int RecNo() const { return FRecNo; } // 0-based, -1 without records
    // Moves to the first record whose field holds the value; text compares without
    // regard to case when asked. False (cursor unchanged) when none does.
    bool Locate(const QString &fieldName, const QVariant &value, bool caseInsensitive = false);

    // The rows as a grid shows them: the stored ones plus, while inserting, the new
    // record at its insert position. RowValue reads any of them without moving the
    // cursor (the current row while editing reads the edit buffer; calculated
    // fields have values only in the current row).
    int RowCount() const;
    int CurrentRow() const;
    QVariant RowValue(int row, const TDAField *field) const;
    // Moves to a stored row after posting or cancelling an open edit; false when
    // the row does not exist.
    bool MoveTo(int row);

    // Views told of every change of rows and cursor; not owned.
    void AddDataLink(IDADataLink *link);
    void RemoveDataLink(IDADataLink *link);

    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    // Posts a changed record, cancels an unchanged one.
    void CheckBrowseMode();
    bool Modified() const { return FModified; }

    // Dataset events; a handler that throws stops the operation.
    TEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TEvent BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
    TEvent BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TEvent AfterScroll, OnCalcFields;
    // Called with the changed field, or with none when the current record changed.
    TFieldEvent OnDataChange;

private:
    friend class TDAField;

    using TRow = std::vector<QVariant>;

    QVariant FieldValue(const TDAField *field) const;
    void SetFieldValue(TDAField *field, const QVariant &value);
    int FieldIndex(const TDAField *field) const;

    void CheckActive() const;
    void ReadRows();
    void BindParams(QSqlQuery &query) const;
    // Reads rows from the open statement until there are count of them or the
    // statement is at its end; true when the row count - 1 exists.
    bool ReadRowsUpTo(size_t count) const;
    void ReadAllRows() const;
    void ReleaseCursor() const;
    void FinishCursor() override { ReadAllRows(); }
    void timerEvent(QTimerEvent *event) override;
    int CountRows() const;
    void BindColumns(const QSqlRecord &record);
    // The cursor on the first row (or none), as after opening.
    void MoveToFirstRow();
    void CreateDefaultFields(const QSqlRecord &record);
    void RemoveDefaultFields();
    void BeginNewRecord(qsizetype position);
    void CheckRequiredFields() const;
    QList<TDARowWriter::TColumnValue> BufferValues(bool changedOnly) const;
    TDARowWriter::TColumnValue StoredKey() const;
    void WriteInsert();
    void WriteUpdate();
    const TDAField *KeyField() const;
    void RecordChanged();
    void CalculateFields();
    void Fire(const TEvent &event);
    void NotifyLinks(TDALinkEvent event, int row);
    bool Inserting() const;
    void MasterRecordChanged();
    void AddDetail(TDAQuery *detail);
    void RemoveDetail(TDAQuery *detail);

    TDAConnection *FConnection = nullptr;
    QString FSQL;
    QList<TDAParam> FParams;
    int FMaxRecords = 0;
    std::vector<std::unique_ptr<TDAField>> FFields;
    bool FDefaultFields = false;
    QString FUpdateTableName;
    QString FKeyFieldName;

    TDADatasetState FState = TDADatasetState::dsInactive;
    std::vector<int> FColumnOfField; // per field: column in a row, -1 for calculated ones
    int FColumnCount = 0;
    // Rows read so far; while the statement is open, reading further ones changes
    // nothing a caller sees, so const readers may do it.
    mutable std::deque<TRow> FRows;
    mutable std::unique_ptr<QSqlQuery> FCursor;
    mutable int FCountedRows = -1; // while the statement is open, -1 until counted
    bool FReadOnDemand = false;
    mutable QBasicTimer FIdleReading;
    int FRecNo = -1;
    bool FEof = true;
    bool FBof = true;
    TRow FBuffer;
    std::vector<bool> FChangedColumns;
    bool FModified = false;
    qsizetype FInsertPosition = 0;
    std::vector<QVariant> FCalcValues; // per field, for calculated fields
    TDADatasetState FStateBeforeCalc = TDADatasetState::dsInactive;

    QPointer<TDAQuery> FMaster;
    QList<QPointer<TDAQuery>> FDetails;
    std::vector<IDADataLink *> FDataLinks;
};
