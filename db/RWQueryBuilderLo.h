#pragma once

// The lower query builder: the model of a SELECT statement (tables, fields,
// clauses, sort fields) and its assembly into SQL text.

#include "RWDAQuery.h"
#include "RWDBFieldInfo.h"
#include "RWSQL.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

enum TJoinType { jtDefault, jtNone, jtInnerJoin, jtLeftJoin };
enum TClauseOperator { qbAND, qbOR };
enum TAggregatFunc { afNone, afMonth, afYear, afCustom, afExpression, afGroupedExpression };
enum TSQLFunction { sqlfnNone, sqlfnMonth, sqlfnYear };

struct TQBTableInfo
{
    QString TableName;
    int TableID = -1;
    QString TableAlias;
    int LinkTableID = -1; // -1: joined to the first table
    QString LinkField;
    TJoinType JoinType = jtDefault;
    QString JoinCmd; // a literal join text

    // The name by which the statement refers to the table.
    QString RefName() const { return TableAlias.isEmpty() ? TableName : TableAlias; }
};

class TQBTableList
{
public:
    int Count() const { return int(FItems.size()); }
    TQBTableInfo *Items(int index) const { return FItems.at(size_t(index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    TQBTableInfo *Add(std::unique_ptr<TQBTableInfo> info);
    // By name or alias, without regard to case.
    TQBTableInfo *Find(const QString &pName) const;
    TQBTableInfo *Find(int pTableID) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TQBTableInfo>> FItems;
};

// One column or computed value of the SELECT list.
struct TQBFieldInfo
{
    QString FieldName;
    QString Alias;
    QString Expression; // literal; derived when empty
    int TableID = -1;
    QString TableName;
    QString DisplayName;
    int DisplayWidth = 0;
    int DataType = -1;
    TAggregatFunc AggregatFunc = afNone;
    TSQLAggregat SQLAggregat = sqlNone;
    TSQLFunction SQLFunction = sqlfnNone;
    QString AggregatField;
    bool CalcField = false;
    QString NVLValue; // SQL text replacing null
    bool Visible = true;
    bool IsStaticValue = false;
    bool IsSubSelect = false;

    bool NeedsGrouping() const
    {
        return AggregatFunc == afCustom || AggregatFunc == afGroupedExpression || SQLAggregat != sqlNone;
    }
    // The name of the result column.
    QString ResultName() const { return Alias.isEmpty() ? FieldName : Alias; }
};

class TQBFieldInfoList
{
public:
    int Count() const { return int(FItems.size()); }
    TQBFieldInfo *Items(int index) const { return FItems.at(size_t(index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    TQBFieldInfo *Add(std::unique_ptr<TQBFieldInfo> info);
    // By field name or alias, without regard to case.
    TQBFieldInfo *Find(const QString &pName) const;
    TQBFieldInfo *Find(const QString &pTableName, const QString &pFieldName) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TQBFieldInfo>> FItems;
};

// Conditions joined by OR.
struct TQBClause
{
    QStringList Conditions;
    bool HavingClause = false;

    QString Text() const;
};

class TQBClauseList
{
public:
    int Count() const { return int(FItems.size()); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    // qbAND starts a new clause, qbOR adds to the last one of the same kind.
    void Add(const QString &pCondition, TClauseOperator pClauseOperator, bool pHavingClause);
    void Clear() { FItems.clear(); }

private:
    std::vector<TQBClause> FItems;
};

struct TQBSortFieldInfo
{
    int TableID = -1;
    QString TableName;
    QString FieldName;
    QString DisplayName;
    bool DescendSort = false;
};

class TQueryBuilderLo : public QObject, public TRWSQL
{
public:
    explicit TQueryBuilderLo(QObject *AOwner = nullptr);

    TDAConnection *Connection() const { return FConnection; }
    // Also sets the database kind.
    void SetConnection(TDAConnection *pConnection);
    int MaxRecordCount = 0; // 0: no limit

    // "SELECT * FROM table" with the record limit; opens it without the wait cursor.
    void OpenTable(TDAQuery *pDataset, const QString &pTableName);
    QString OpenTableStatement(const QString &pTableName) const;

protected:
    virtual void ConnectionChanged() {}
    // The record limit written after SELECT, and the one written at the end.
    QString TopClause() const;
    QString LimitClause() const;

private:
    TDAConnection *FConnection = nullptr;
};

class TQueryBuilderLow : public TQueryBuilderLo
{
public:
    using TQueryBuilderLo::TQueryBuilderLo;

    TQBTableList &Tables() { return FTables; }
    const TQBTableList &Tables() const { return FTables; }
    TQBClauseList &Clauses() { return FClauses; }
    const TQBClauseList &Clauses() const { return FClauses; }
    TQBFieldInfoList &Fields() { return FFields; }
    const TQBFieldInfoList &Fields() const { return FFields; }
    const std::vector<TQBSortFieldInfo> &SortFields() const { return FSortFields; }
    bool Unique = false;
    QString DriverVersion() const { return FDriverVersion; }
    double JetVersion() const { return FJetVersion; }

    // A value the statement carries as a bound parameter, never as SQL text; the
    // placeholder to write where it belongs. DefineQuery hands the values over.
    QString BindValue(const QVariant &pValue);
    const QList<TDAParam> &BoundValues() const { return FBoundValues; }

    // A literal condition.
    void AddClause(const QString &pClause, TClauseOperator pClauseOperator = qbAND, bool pHavingClause = false);
    // A column compared with a value; a text is bound (see ComparisonCondition).
    void AddClause(const QString &pTableName, const QString &pFieldName, const QVariant &pValue, TOperator pOperator,
                   TClauseOperator pClauseOperator = qbAND);
    void AddClause(const QString &pTableName, const QString &pFieldName, const QString &pCompareTablename,
                   const QString &pCompareFieldname, TOperator pOperator, TClauseOperator pClauseOperator);
    // The column LIKE the search pattern of the value (SQLLikePattern), bound.
    void AddClauseLike(const QString &pTableName, const QString &pFieldName, const QVariant &pValue,
                       bool pPartialSearch, TClauseOperator pClauseOperator = qbAND);
    void AddClauseNull(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp = qbAND);
    void AddClauseNotNull(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp = qbAND);
    void AddClauseEmpty(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp = qbAND);
    void AddClauseNotEmpty(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp = qbAND);
    void AddClauseNotEmptyOrNull(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp = qbAND);
    void AddClauseHasDate(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp = qbAND);
    void AddClauseNoDate(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp = qbAND);
    void AddClauseInGroup(const QString &pTableName, const QString &pFieldName, const QStringList &pValues,
                          TClauseOperator pOp = qbAND);
    void AddClauseNotInGroup(const QString &pTableName, const QString &pFieldName, const QStringList &pValues,
                             TClauseOperator pOp = qbAND);
    void AddSortField(const QString &pFieldName, bool pDescending = false);
    void ClearClauses() { FClauses.Clear(); }
    void ClearSortFields() { FSortFields.clear(); }
    virtual void Clear();

    // The column expression of a field (derived unless given literally).
    QString FieldExpression(const TQBFieldInfo &pField) const;
    QString SQLSelect() const;
    QString SQLFrom() const;
    QString SQLWhere() const;
    QString SQLGroup() const;
    QString SQLHaving() const;
    QString SQLSort() const;
    QStringList GetQueryStrings(bool pIncludeSortorder = true) const;
    QString GetQueryString(bool pIncludeSortorder = true) const;

    // A query of the data-access layer bound to the connection.
    TDAQuery *CreateDataset(QObject *AOwner) const;
    // Writes the statement (sort order included) and the bound values into the query.
    virtual void DefineQuery(TDAQuery *pDataset);
    // Defines and opens the query (wait cursor unless pQuiet); whether it is
    // open. Errors of the engine pass on as EDatabaseError.
    bool Execute(TDAQuery *pDataset, bool pQuiet = false);

protected:
    void ConnectionChanged() override;
    void AddSortFieldInfo(const TQBSortFieldInfo &pInfo);
    // The columns joining a table to its master; false when no link is known.
    virtual bool JoinColumns(const TQBTableInfo &, QString &vMasterColumn, QString &vDetailColumn) const
    {
        Q_UNUSED(vMasterColumn);
        Q_UNUSED(vDetailColumn);
        return false;
    }
    // The master/detail condition; empty without a master.
    virtual QString MasterCondition() const { return QString(); }
    // Non-blank " * " fields of other tables expand into their columns.
    virtual QStringList TableColumns(const TQBTableInfo &) const { return {}; }

private:
    QString SelectFieldText(const TQBFieldInfo &pField) const;
    QString ComparisonCondition(const QString &pTableName, const QString &pFieldName, const QVariant &pValue,
                                TOperator pOperator, bool &vHaving);
    QString FromTableText(const TQBTableInfo &pTable) const;

    TQBTableList FTables;
    TQBClauseList FClauses;
    TQBFieldInfoList FFields;
    std::vector<TQBSortFieldInfo> FSortFields;
    QList<TDAParam> FBoundValues;
    QString FDriverVersion;
    double FJetVersion = 0;
};

// The SQL sign of an operator.
QString OperatorSign(TOperator pOperator);
