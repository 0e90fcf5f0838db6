#pragma once

// Dataset wrappers: how the program reads and writes a table. A wrapper owns
// one query on its table, makes the query's fields from the table definition,
// builds its SELECT from view mode, filters and sort order, fills the audit
// columns, initialises new records and follows the registered links.
//
// Exceptions: programming errors (EProgrammingError), engine errors on writing
// (EDatabaseError from Post, RecSave, Delete, the dataset's own calls and the
// linked-record operations) and
// vetoes (ESilentAbort from Edit and Delete, also from the query's Edit and
// Delete and from DeleteLinkedRecords) pass on to the command that started the
// work (RunCommand). Reads, finds, Execute and SetValue never throw for engine
// errors or vetoes: they answer false, 0 or the neutral value. SetValue throws
// EDatabaseError (with a German text) for a value the field cannot hold.

#include "RWDBField.h"
#include "RWDBLo.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>

enum TDatasetViewMode { dsViewList = 0, dsViewSingle = 1 };

// The query and the typed reads; every read answers the neutral value while the
// query is closed or the field is unknown.
class TRWDatasourceLo : public QObject
{
public:
    explicit TRWDatasourceLo(QObject *AOwner = nullptr);

    TDAQuery *Dataset() const { return FDataset.get(); }
    bool Active() const { return FDataset && FDataset->Active(); }
    // True without an open query.
    bool Eof() const { return !Active() || FDataset->Eof(); }
    int RecordCount() const { return Active() ? FDataset->RecordCount() : 0; }
    // Editing or inserting.
    bool Editing() const;

    QString GetString(const QString &pFieldName) const;
    int GetInteger(const QString &pFieldName, int pNullValue = 0) const;
    double GetFloat(const QString &pFieldName) const;
    bool GetBoolean(const QString &pFieldName) const;
    // The date part; an invalid date unless the value is a date.
    QDate GetDate(const QString &pFieldName) const;
    QDateTime GetDateTime(const QString &pFieldName) const;
    QVariant GetValue(const QString &pFieldName) const;

protected:
    TDAField *FindField(const QString &pFieldName) const;

    std::unique_ptr<TDAQuery> FDataset;
};

class TRWDatasource;
class TQueryBuilder;

// The wrapper of a table of the database object; nullptr for an unregistered ID.
// The result is owned by AOwner, or by the caller without one.
TRWDatasource *InitDatasource(TDBLo *pDatabase, QObject *AOwner, int pTableID, bool pReadOnly);

class TRWDatasource : public TRWDatasourceLo, public IRWFieldChangeListener
{
public:
    explicit TRWDatasource(QObject *AOwner = nullptr);
    ~TRWDatasource() override;

    TDBLo *Database() const { return FDatabase; }
    void SetDatabase(TDBLo *pDatabase);
    int TableID() const { return FTableID; }
    void SetTableID(int pTableID);
    TDBTableInfo *TableInfo() const { return FTableInfo; }
    TRWTableDef *TableDef() const { return FTableInfo ? FTableInfo->TableDef.get() : nullptr; }
    QString TableName() const { return FTableInfo ? FTableInfo->TableName : QString(); }

    TDatasetViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TDatasetViewMode pViewMode);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool pFiltered);
    TDBFilterList &FilterList();
    TDBFilterList &ForcedFilterList();
    QString SortOrder() const { return FSortOrder; }
    // Field names or labels, each optionally followed by " DESC", separated by
    // ","; a value naming an unknown or calculated field leaves the old order.
    void SetSortOrder(const QString &pSortOrder);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool pReadOnly);
    QString PublicName() const;
    void SetPublicName(const QString &pPublicName) { FPublicName = pPublicName; }
    TRWDatasource *Mastersource() const { return FMastersource; }

    bool AutoLinkTables = true;
    // While true the audit columns are left alone.
    bool InternalEdit = false;
    bool ShowWaitCursor = true;
    // Key source for databases without auto-increment; answers null when it has none.
    std::function<QVariant(TRWDatasource &)> KeyGenerator;
    std::function<void(TRWDatasource *, TDAField *)> OnDataChangeEvent;

    QString IdentFieldName() const;
    // The ident of the current record; null when closed or not stored yet.
    QVariant RecordIdent() const;
    // The ident is neither null, 0 nor 1.
    bool HasRecordIdent() const;

    // Makes the fields from the definition and the SELECT; the result of
    // making the fields.
    bool Prepare();
    // Opens (or reopens) the query; false when it cannot be opened.
    bool Execute(bool pSilent = false);
    // A new SELECT; reopened when it was open.
    void Rebuild(bool pSilent = true);

    void AddFilter(const QString &pFieldName, const QVariant &pValue, TOperator pOperator);
    void AddFilter(const QString &pFilter);
    void AddFilter(const QString &pFilterName, const QString &pFieldName, const QVariant &pValue, TOperator pOperator);
    void AddFilter2(const QString &pFilterName, const QString &pTableName, const QString &pFieldName,
                    const QVariant &pValue, TOperator pOperator);
    void AddForcedFilter(const QString &pFieldName, const QVariant &pValue, TOperator pOperator);
    void ClearFilterList();

    // False for a blank name, no current record (unless inserting), an unknown
    // field, an unchanged value (unless it is cleared), or when editing is
    // refused. With pClearEmpty an empty value (0, blank, invalid date) stores null.
    bool SetValue(const QString &pFieldName, const QVariant &pValue, bool pClearEmpty = false);
    bool SetDateValue(const QString &pFieldName, const QDate &pValue, bool pClearEmpty = false);
    bool SetTimeValue(const QString &pFieldName, const QTime &pValue, bool pClearEmpty = false);
    bool SetDateTimeValue(const QString &pFieldName, const QDate &pDate, const QTime &pTime, bool pClearEmpty = false);
    // Post the record when it is being edited or inserted.
    void RecSave();
    void Post();
    void Edit();
    void Append();
    void Insert();
    // Deletes the current record in one transaction with what its hooks delete.
    void Delete();
    void Cancel();

    // Detail wrapper on the linked table following the master's current record;
    // nullptr (after telling the user) when no link is registered.
    TRWDatasource *InitLink(TRWDatasource *pMasterSource, const QString &pFieldName, int pLinkTableIdent,
                            bool pForceNewInstance = false, bool pReadOnly = false);
    // Reopens every detail wrapper; an error is shown and passed on.
    void OpenLinkTables();
    // Deletes the records of the linked table that belong to the current record;
    // throws EDatabaseError when they cannot be read.
    void DeleteLinkedRecords(int pLinkTableIdent, bool pShowProgress = true, bool pInternalEdit = false);

    void FieldChanged(TDAField *Sender) override;

    // The SELECT written into the query (for display and tests).
    QString SQLText() const { return FDataset ? FDataset->SQL() : QString(); }

protected:
    virtual bool CanDelete() { return true; }
    virtual bool CanEdit() { return true; }
    virtual void DoBeforeDelete();
    virtual void DoBeforeEdit();
    virtual void DoBeforeInsert();
    virtual void DoBeforePost();
    virtual void DoBeforeCancel();
    virtual void DoAfterDelete() {}
    // After Delete's transaction was committed, when no outer transaction remains:
    // the place for work that cannot be rolled back, such as removing files.
    virtual void DoAfterDeleteCommitted() {}
    virtual void DoAfterPost() {}
    virtual void DoOnCalcFields() {}
    virtual void DoOnNewRecord();

    // The query of the wrapper, owned by it.
    // A new query without parent: the datasource owns it.
    virtual std::unique_ptr<TDAQuery> CreateDataset();
    // Writes the SELECT into the query.
    virtual void BuildQuery() = 0;
    // Makes this wrapper a detail of the master through the two columns.
    virtual void SetMasterLink(TRWDatasource *pMaster, const QString &pMasterField, const QString &pLinkField);

    // Filters in force: the filter list when filtered, then the forced ones.
    QList<const TDBFilterItem *> ActiveFilters() const;
    void AddFilterItem(TDBFilterList &pList, const TDBFilterItem &pItem, bool pAlwaysRebuild);
    void CheckWritable() const;

    QPointer<TRWDatasource> FMastersource;

private:
    void RecreateDataset();
    void WireEvents();
    void FillAuditColumns();

    QPointer<TDBLo> FDatabase;
    int FTableID = -1;
    TDBTableInfo *FTableInfo = nullptr;
    TDatasetViewMode FViewMode = dsViewList;
    bool FFiltered = false;
    std::unique_ptr<TDBFilterList> FFilterList;
    std::unique_ptr<TDBFilterList> FForcedFilterList;
    QString FSortOrder;
    bool FReadOnly = false;
    bool FPrepared = false;
    QString FPublicName;
    QList<QPointer<TRWDatasource>> FLinkList;
};

// Navigation, finding and counting.
class TRWDatasourceHi : public TRWDatasource
{
public:
    using TRWDatasource::TRWDatasource;

    // In single view they move in ident order (or the definition's default sort
    // column); nothing happens while the query is closed.
    void First();
    void Last();
    void Next();
    void Prev();

    // False for a null or blank ident or a closed query.
    // Throws EProgrammingError without definition or without the ident parameter.
    bool FindRecByID(const QVariant &pID);
    // The number of records whose column equals the value (LIKE when the value
    // contains "%"); moves to the first of them. 0 on any failure.
    int FindRec(const QString &pFieldName, const QVariant &pValue, bool pCursorChange = true,
                const QString &pExtraFilter = QString());
    // Records of the linked table that belong to the current record; 0 without a
    // registered link. Throws EDatabaseError when the count cannot be read.
    int LinkedRecordCount(int pLinkTableIdent, const QString &pLinkField = QString());
    // Appends a copy of the current record (all but the ident); pCopyRecordFunc may
    // change it and accepts (true) or vetoes it. The copy's ident, null on a veto.
    QVariant RecordCopy(const std::function<bool(TRWDatasource &)> &pCopyRecordFunc, bool pMakeCurrent);

private:
    enum TMove { mvFirst, mvLast, mvNext, mvPrev };
    // In single view a new query for the neighbouring record, else the rowset's cursor.
    void Move(TMove pMove);
    void MoveSingle(TMove pMove);
};

// The wrapper on a query of the data-access layer, with master/detail.
class TRWADODatasource : public TRWDatasourceHi
{
public:
    using TRWDatasourceHi::TRWDatasourceHi;

    bool HasMaster() const;
    QString MasterField() const { return FMasterField; }
    QString MasterLinkField() const { return FMasterLinkField; }

protected:
    void BuildQuery() override;
    void SetMasterLink(TRWDatasource *pMaster, const QString &pMasterField, const QString &pLinkField) override;
    void DoBeforePost() override;

private:
    void AddJoinedFields(TQueryBuilder &pBuilder) const;

    QString FMasterField;
    QString FMasterLinkField;
};
