#pragma once

// The query builder on the database object: tables and joins from the
// registered tables and links, fields with the definitions' labels, filter
// items, sort fields and master/detail.

#include "RWDBLo.h"
#include "RWQueryBuilderLo.h"

#include <QPointer>

class TQueryBuilderDBLo : public TQueryBuilderLow
{
public:
    using TQueryBuilderLow::TQueryBuilderLow;

    TDBLo *Database() const { return FDatabase; }
    // Also sets the connection to the database's.
    void SetDatabase(TDBLo *pDatabase);

    // A registered table unless it (or the alias) is there already; the first
    // table is not joined, a later jtDefault becomes an inner join.
    TQBTableInfo *AddTable(int pTableID, TJoinType pJoinType = jtDefault, const QString &pLinkField = QString(),
                           const QString &pTableAlias = QString());
    TQBTableInfo *AddTable(int pTableID, int pLinkTableID, TJoinType pJoinType, const QString &pLinkField,
                           const QString &pTableAlias);
    // A registered table by name, a literal join text, or a plain table name.
    TQBTableInfo *AddTable(const QString &pTableName);

    // A column unless the table has it already; a second column of the same name
    // gets the alias table_field.
    TQBFieldInfo *AddField(int pTableID, const QString &pFieldName, const QString &pFieldAlias = QString(),
                           const QString &pDisplayName = QString(), const QVariant &pAltValue = QVariant(),
                           int pDisplayLen = 0, int pDatatype = -1);
    TQBFieldInfo *AddField(const QString &pTableName, const QString &pFieldName, const QString &pFieldAlias = QString(),
                           const QString &pDisplayName = QString(), const QVariant &pAltValue = QVariant(),
                           int pDisplayLen = 0, int pDatatype = -1);
    void AddFields(int pTableID, const QStringList &pFieldNames, bool pAliasFields = false, bool pVisible = true);
    void AddAllFields(int pTableID, bool pIncludeCalcFields = false);
    TQBFieldInfo *AddAggregat(const QString &pFieldAlias, TSQLAggregat pAggregat, const QString &pTableName,
                              const QString &pFieldName, int pDatatype = -1, const QString &pDisplayName = QString(),
                              int pDisplayLen = 0);
    TQBFieldInfo *AddConcatField(const QString &pFieldAlias, const QStringList &pFieldList,
                                 const QString &pSeperator = QString(), bool pTrim = false,
                                 const QString &pDisplayName = QString(), int pDisplayLen = 0);
    TQBFieldInfo *AddExpression(const QString &pFieldAlias, const QString &pExpression, int pDatatype = -1,
                                const QString &pDisplayName = QString(), int pDisplayLen = 0);
    TQBFieldInfo *AddGroupedExpression(const QString &pFieldAlias, const QString &pExpression, int pDatatype = -1,
                                       const QString &pDisplayName = QString(), int pDisplayLen = 0);
    TQBFieldInfo *AddFunction(const QString &pFieldAlias, TSQLFunction pFunction, const QString &pTableName,
                              const QString &pFieldName, const QString &pDisplayName = QString(), int pDisplayLen = 0);
    TQBFieldInfo *AddStaticValue(const QString &pFieldAlias, const QVariant &pValue,
                                 const QString &pDisplayName = QString(), int pDisplayLen = 0);
    TQBFieldInfo *AddSubSelect(const QString &pFieldAlias, const QString &pSelect, int pDatatype = -1,
                               const QString &pDisplayName = QString(), int pDisplayLen = 0);

    using TQueryBuilderLow::AddClause;
    void AddClause(int pTableID, const QString &pFieldName, const QVariant &pValue, TOperator pOperator,
                   TClauseOperator pClauseOperator = qbAND);

protected:
    bool JoinColumns(const TQBTableInfo &pTable, QString &vMasterColumn, QString &vDetailColumn) const override;
    QStringList TableColumns(const TQBTableInfo &pTable) const override;
    const TDBFieldInfo *Definition(const QString &pTableName, const QString &pFieldName) const;

private:
    TQBFieldInfo *AddComputedField(const QString &pFieldAlias, int pDatatype, const QString &pDisplayName,
                                   int pDisplayLen);

    QPointer<TDBLo> FDatabase;
};

class TQueryBuilder : public TQueryBuilderDBLo
{
public:
    using TQueryBuilderDBLo::TQueryBuilderDBLo;

    using TQueryBuilderLow::AddSortField;
    void AddSortField(int pTableID, const QString &pFieldName, bool pDescending = false);
    // The item's expression, or its column compared with its value; a table not
    // in the query yet is left-joined.
    void AddFilterItem(const TDBFilterItem &pFilterItem);

    // The query follows the master's current record: the first table's link
    // column equals the master table's ident.
    void SetMaster(TDAQuery *pMasterSource, int pTableID, const QString &pLinkField);
    TDAQuery *MasterSource() const { return FMasterSource; }
    int MasterTableID = -1;
    QString MasterField;
    QString MasterLinkField;

    void Clear() override;
    void DefineQuery(TDAQuery *pDataset) override;
    // Field objects for every field, with the display names and widths.
    bool CreateFields(TDAQuery *pDataset) const;
    // Reads the query again.
    void Refresh(TDAQuery *pDataset) const;

protected:
    QString MasterCondition() const override;

private:
    QPointer<TDAQuery> FMasterSource;
};
