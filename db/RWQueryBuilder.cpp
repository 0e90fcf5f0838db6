/*
 * Collects the tables, fields, clauses and sort columns of a SELECT and turns them into query
 * fields, resolving table IDs, labels, widths and types through the registered table definitions
 * of the database object. Tables come first: the first one added is the main table and every later
 * one is joined to it, or to the table named by its link ID, through the database's registered
 * links. Fields take their table by reference name (alias or name), so tables should be added
 * before their fields. TQueryBuilder adds master/detail state set by SetMaster, which DefineQuery
 * hands to the query and Clear resets.
 */
#include "RWQueryBuilder.h"

#include "RWDBField.h"
#include "RWUtils.h"

namespace {

bool SameText(const QString &a, const QString &b)
{
    // Names compare trimmed and case-insensitively, so " Name" and "NAME" count as the same
    // column.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

void TQueryBuilderDBLo::SetDatabase(TDBLo *pDatabase)
{
    FDatabase = pDatabase;
    // Without a database object or without its connection the builder is left with a null
    // connection.
    SetConnection(pDatabase && pDatabase->DBConnection() ? pDatabase->DBConnection()->Connection() : nullptr);
}

TQBTableInfo *TQueryBuilderDBLo::AddTable(int pTableID, TJoinType pJoinType, const QString &pLinkField,
                                          const QString &pTableAlias)
{
    // -1 as link table ID means JoinColumns links this table to the first table.
    return AddTable(pTableID, -1, pJoinType, pLinkField, pTableAlias);
}

TQBTableInfo *TQueryBuilderDBLo::AddTable(int pTableID, int pLinkTableID, TJoinType pJoinType,
                                          const QString &pLinkField, const QString &pTableAlias)
{
    const TDBTableInfo *registered = FDatabase ? FDatabase->FindTableInfo(pTableID) : nullptr;
    // An ID the database object does not know adds nothing.
    if (!registered)
        return nullptr;
    const QString alias = pTableAlias.trimmed();
    // A table may appear twice only under different aliases; without an alias its plain name must
    // not be in the list yet.
    if (alias.isEmpty() ? Tables().Find(registered->TableName) != nullptr : Tables().Find(alias) != nullptr)
        return nullptr;
    auto table = std::make_unique<TQBTableInfo>();
    table->TableName = registered->TableName;
    table->TableID = pTableID;
    table->TableAlias = alias;
    table->LinkTableID = pLinkTableID;
    table->LinkField = pLinkField.trimmed();
    // The first table is the FROM table and never gets a join; jtDefault on a later table becomes
    // an inner join.
    if (Tables().Count() == 0)
        table->JoinType = jtNone;
    else
        table->JoinType = pJoinType == jtDefault ? jtInnerJoin : pJoinType;
    return Tables().Add(std::move(table));
}

TQBTableInfo *TQueryBuilderDBLo::AddTable(const QString &pTableName)
{
    if (IsBlank(pTableName))
        return nullptr;
    const int tableID = FDatabase ? FDatabase->FindTableID(pTableName) : -1;
    // A registered name goes through the ID overload, so it gets the definition's table name and a
    // join type.
    if (tableID > 0)
        return AddTable(tableID);
    auto table = std::make_unique<TQBTableInfo>();
    // A text containing "JOIN" is kept whole as a ready join command and skips the duplicate
    // check.
    if (pTableName.contains(QLatin1String("JOIN"), Qt::CaseInsensitive))
        table->JoinCmd = pTableName.trimmed();
    else if (Tables().Find(pTableName))
        return nullptr;
    else
        table->TableName = pTableName.trimmed();
    table->JoinType = jtNone;
    return Tables().Add(std::move(table));
}

const TDBFieldInfo *TQueryBuilderDBLo::Definition(const QString &pTableName, const QString &pFieldName) const
{
    const TQBTableInfo *table = Tables().Find(pTableName);
    // A table in the builder supplies its ID (this also resolves an alias); otherwise the name is
    // looked up as a registered table.
    const int tableID = table ? table->TableID : (FDatabase ? FDatabase->FindTableID(pTableName) : -1);
    const TDBTableInfo *registered = FDatabase ? FDatabase->FindTableInfo(tableID) : nullptr;
    return registered && registered->TableDef ? registered->TableDef->GetFieldInfo(pFieldName) : nullptr;
}

TQBFieldInfo *TQueryBuilderDBLo::AddField(int pTableID, const QString &pFieldName, const QString &pFieldAlias,
                                          const QString &pDisplayName, const QVariant &pAltValue, int pDisplayLen,
                                          int pDatatype)
{
    const TDBTableInfo *registered = FDatabase ? FDatabase->FindTableInfo(pTableID) : nullptr;
    if (!registered)
        return nullptr;
    const TQBTableInfo *table = Tables().Find(pTableID);
    // The alias of an added table is used as table name so the column is qualified as the SELECT
    // names it.
    TQBFieldInfo *field = AddField(table ? table->RefName() : registered->TableName, pFieldName, pFieldAlias,
                                   pDisplayName, pAltValue, pDisplayLen, pDatatype);
    // Set afterwards because the name overload looks the ID up by name, which fails for an alias.
    if (field)
        field->TableID = pTableID;
    return field;
}

TQBFieldInfo *TQueryBuilderDBLo::AddField(const QString &pTableName, const QString &pFieldName,
                                          const QString &pFieldAlias, const QString &pDisplayName,
                                          const QVariant &pAltValue, int pDisplayLen, int pDatatype)
{
    const QString fieldName = pFieldName.trimmed();
    if (fieldName.isEmpty())
        return nullptr;
    bool sameNameElsewhere = false;
    // The same column from the same table is refused; the same column name from another table only
    // forces an alias.
    for (const auto &field : Fields()) {
        if (!SameText(field->FieldName, fieldName))
            continue;
        if (SameText(field->TableName, pTableName))
            return nullptr;
        sameNameElsewhere = true;
    }
    const TDBFieldInfo *definition = Definition(pTableName, fieldName);
    auto field = std::make_unique<TQBFieldInfo>();
    field->FieldName = fieldName;
    field->TableName = pTableName.trimmed();
    field->TableID = FDatabase ? FDatabase->FindTableID(pTableName) : -1;
    field->Alias = pFieldAlias.trimmed();
    if (field->Alias.isEmpty() && sameNameElsewhere)
        field->Alias = QString(field->TableName + '_' + fieldName).remove(' ');
    if (!IsBlank(pDisplayName))
        field->DisplayName = pDisplayName;
    else
        field->DisplayName = definition && !IsBlank(definition->FieldLabel) ? definition->FieldLabel : fieldName;
    // A width of 0 takes the definition's display length; without a definition the 0 stays.
    field->DisplayWidth = pDisplayLen != 0 || !definition ? pDisplayLen : definition->FieldDispLen;
    if (pDatatype != -1)
        field->DataType = pDatatype;
    else if (definition)
        field->DataType = definition->IsLinkField ? GetConnectionLinkFieldType(Connection()) : definition->FieldType;
    // The alternative value is stored as SQL text, used in place of null.
    if (!pAltValue.isNull())
        field->NVLValue = ValueToStr(pAltValue);
    return Fields().Add(std::move(field));
}

void TQueryBuilderDBLo::AddFields(int pTableID, const QStringList &pFieldNames, bool pAliasFields, bool pVisible)
{
    const QString tableName = FDatabase ? FDatabase->GetTableName(pTableID) : QString();
    for (const QString &fieldName : pFieldNames) {
        // The alias is built from the registered table name, so several tables can show columns of
        // the same name side by side.
        const QString alias = pAliasFields ? QString(tableName + '_' + fieldName.trimmed()).remove(' ') : QString();
        // Visibility is set only on fields actually added; duplicates are skipped silently.
        if (TQBFieldInfo *field = AddField(pTableID, fieldName, alias))
            field->Visible = pVisible;
    }
}

void TQueryBuilderDBLo::AddAllFields(int pTableID, bool pIncludeCalcFields)
{
    const TDBTableInfo *registered = FDatabase ? FDatabase->FindTableInfo(pTableID) : nullptr;
    if (!registered || !registered->TableDef)
        return;
    for (const auto &definition : registered->TableDef->FieldInfoList()) {
        // Calculated columns have no database column; when included they are marked so the query
        // field is calculated.
        const bool calculated = definition->HasOption(_fldOptCalc);
        if (calculated && !pIncludeCalcFields)
            continue;
        if (TQBFieldInfo *field = AddField(pTableID, definition->FieldName))
            field->CalcField = calculated;
    }
}

TQBFieldInfo *TQueryBuilderDBLo::AddComputedField(const QString &pFieldAlias, int pDatatype,
                                                  const QString &pDisplayName, int pDisplayLen)
{
    // Computed fields have no column, so the alias is their only name and is required.
    if (IsBlank(pFieldAlias))
        return nullptr;
    auto field = std::make_unique<TQBFieldInfo>();
    field->Alias = pFieldAlias.trimmed();
    field->DataType = pDatatype;
    field->DisplayName = IsBlank(pDisplayName) ? field->Alias : pDisplayName;
    field->DisplayWidth = pDisplayLen;
    return Fields().Add(std::move(field));
}

TQBFieldInfo *TQueryBuilderDBLo::AddAggregat(const QString &pFieldAlias, TSQLAggregat pAggregat,
                                             const QString &pTableName, const QString &pFieldName, int pDatatype,
                                             const QString &pDisplayName, int pDisplayLen)
{
    if (IsBlank(pFieldName) || pAggregat == sqlNone)
        return nullptr;
    int dataType = pDatatype;
    if (dataType == -1) {
        // A sum is typed float only where the dialect returns sums as float; otherwise -1 leaves
        // the type open. Every other aggregate is typed integer.
        if (pAggregat == sqlSumme)
            dataType = Dialect().SumIsFloat() ? fcFloat : -1;
        else
            dataType = fcInteger;
    }
    TQBFieldInfo *field = AddComputedField(pFieldAlias, dataType, pDisplayName, pDisplayLen);
    if (field) {
        field->TableName = pTableName.trimmed();
        field->FieldName = pFieldName.trimmed();
        field->SQLAggregat = pAggregat;
    }
    return field;
}

TQBFieldInfo *TQueryBuilderDBLo::AddConcatField(const QString &pFieldAlias, const QStringList &pFieldList,
                                                const QString &pSeperator, bool pTrim, const QString &pDisplayName,
                                                int pDisplayLen)
{
    // SQLConcat answers empty for nothing to join, and then no field is added.
    const QString expression = SQLConcat(pFieldList, pSeperator, pTrim);
    return expression.isEmpty() ? nullptr : AddExpression(pFieldAlias, expression, fcString, pDisplayName, pDisplayLen);
}

TQBFieldInfo *TQueryBuilderDBLo::AddExpression(const QString &pFieldAlias, const QString &pExpression, int pDatatype,
                                               const QString &pDisplayName, int pDisplayLen)
{
    if (IsBlank(pExpression))
        return nullptr;
    TQBFieldInfo *field = AddComputedField(pFieldAlias, pDatatype, pDisplayName, pDisplayLen);
    if (field) {
        field->Expression = pExpression.trimmed();
        field->AggregatFunc = afExpression;
    }
    return field;
}

TQBFieldInfo *TQueryBuilderDBLo::AddGroupedExpression(const QString &pFieldAlias, const QString &pExpression,
                                                      int pDatatype, const QString &pDisplayName, int pDisplayLen)
{
    TQBFieldInfo *field = AddExpression(pFieldAlias, pExpression, pDatatype, pDisplayName, pDisplayLen);
    // Same as AddExpression, only the aggregate kind changes so the expression is treated as
    // grouped.
    if (field)
        field->AggregatFunc = afGroupedExpression;
    return field;
}

TQBFieldInfo *TQueryBuilderDBLo::AddFunction(const QString &pFieldAlias, TSQLFunction pFunction,
                                             const QString &pTableName, const QString &pFieldName,
                                             const QString &pDisplayName, int pDisplayLen)
{
    if (IsBlank(pFieldName))
        return nullptr;
    // Function results are always typed integer.
    TQBFieldInfo *field = AddComputedField(pFieldAlias, fcInteger, pDisplayName, pDisplayLen);
    if (field) {
        field->TableName = pTableName.trimmed();
        field->FieldName = pFieldName.trimmed();
        field->SQLFunction = pFunction;
    }
    return field;
}

TQBFieldInfo *TQueryBuilderDBLo::AddStaticValue(const QString &pFieldAlias, const QVariant &pValue,
                                                const QString &pDisplayName, int pDisplayLen)
{
    // A null value becomes the SQL literal NULL; the type stays open (-1).
    TQBFieldInfo *field = AddExpression(pFieldAlias, pValue.isNull() ? QStringLiteral("NULL") : ValueToStr(pValue), -1,
                                        pDisplayName, pDisplayLen);
    if (field)
        field->IsStaticValue = true;
    return field;
}

TQBFieldInfo *TQueryBuilderDBLo::AddSubSelect(const QString &pFieldAlias, const QString &pSelect, int pDatatype,
                                              const QString &pDisplayName, int pDisplayLen)
{
    if (IsBlank(pSelect))
        return nullptr;
    // Wrapped in parentheses so the sub-SELECT can stand as a column expression.
    TQBFieldInfo *field =
        AddExpression(pFieldAlias, '(' + pSelect.trimmed() + ')', pDatatype, pDisplayName, pDisplayLen);
    if (field)
        field->IsSubSelect = true;
    return field;
}

void TQueryBuilderDBLo::AddClause(int pTableID, const QString &pFieldName, const QVariant &pValue, TOperator pOperator,
                                  TClauseOperator pClauseOperator)
{
    const TQBTableInfo *table = Tables().Find(pTableID);
    // An unknown table ID adds no clause.
    const QString tableName = table ? table->RefName() : (FDatabase ? FDatabase->GetTableName(pTableID) : QString());
    if (!tableName.isEmpty())
        AddClause(tableName, pFieldName, pValue, pOperator, pClauseOperator);
}

bool TQueryBuilderDBLo::JoinColumns(const TQBTableInfo &pTable, QString &vMasterColumn, QString &vDetailColumn) const
{
    if (!FDatabase || Tables().Count() == 0)
        return false;
    // The master is the table given by LinkTableID, else the first table; a table cannot be joined
    // to itself.
    const TQBTableInfo *master = pTable.LinkTableID > 0 ? Tables().Find(pTable.LinkTableID) : Tables().Items(0);
    if (!master || master == &pTable)
        return false;
    for (const auto &link : FDatabase->LinkInfoList()) {
        // Only links registered from the master (side 1) to this table (side 2) qualify; the
        // direction matters.
        if (link->TableID(1) != master->TableID || link->TableID(2) != pTable.TableID)
            continue;
        // With a link field given, a link qualifies when either of its two column names matches
        // it, which picks one of several links between the same tables.
        if (!pTable.LinkField.isEmpty() && !SameText(link->FieldName(1), pTable.LinkField)
            && !SameText(link->FieldName(2), pTable.LinkField))
            continue;
        // For example link Orders.ID to Items.OrderID gives the master column of Orders' reference
        // name with ID and the detail column of Items' reference name with OrderID.
        vMasterColumn = SQLField(master->RefName(), link->FieldName(1));
        vDetailColumn = SQLField(pTable.RefName(), link->FieldName(2));
        return true;
    }
    return false;
}

QStringList TQueryBuilderDBLo::TableColumns(const TQBTableInfo &pTable) const
{
    const TDBTableInfo *registered = FDatabase ? FDatabase->FindTableInfo(pTable.TableID) : nullptr;
    QStringList columns;
    if (!registered || !registered->TableDef)
        return columns;
    for (const auto &definition : registered->TableDef->FieldInfoList()) {
        // Only stored columns: calculated fields are left out.
        if (!definition->HasOption(_fldOptCalc))
            columns.append(definition->FieldName);
    }
    return columns;
}

void TQueryBuilder::AddSortField(int pTableID, const QString &pFieldName, bool pDescending)
{
    const TQBTableInfo *table = Tables().Find(pTableID);
    const QString tableName = table ? table->RefName() : (Database() ? Database()->GetTableName(pTableID) : QString());
    if (tableName.isEmpty())
        return;
    // The definition's label travels with the sort field, so a sort can be shown or given by
    // label.
    const TDBFieldInfo *definition = Definition(tableName, pFieldName);
    AddSortFieldInfo(
        {pTableID, tableName, pFieldName.trimmed(), definition ? definition->FieldLabel : QString(), pDescending});
}

void TQueryBuilder::AddFilterItem(const TDBFilterItem &pFilterItem)
{
    // Inactive filters add nothing.
    if (!pFilterItem.Active)
        return;
    // A filter written as a whole expression is used verbatim and needs no table.
    if (!IsBlank(pFilterItem.Expression())) {
        AddClause(pFilterItem.Expression());
        return;
    }
    // A filter on a table not yet in the SELECT pulls it in as a left join, so rows without a
    // match are kept.
    if (!IsBlank(pFilterItem.TableName) && !Tables().Find(pFilterItem.TableName) && Database())
        AddTable(Database()->FindTableID(pFilterItem.TableName), jtLeftJoin);
    AddClause(pFilterItem.TableName, pFilterItem.FieldName, pFilterItem.Value, pFilterItem.ClauseOperator);
}

void TQueryBuilder::SetMaster(TDAQuery *pMasterSource, int pTableID, const QString &pLinkField)
{
    FMasterSource = pMasterSource;
    MasterTableID = pTableID;
    const TDBTableInfo *master = Database() ? Database()->FindTableInfo(pTableID) : nullptr;
    // The master column is the master table's ident field, or "ID" when the definition names none.
    MasterField = master && master->TableDef && !master->TableDef->IdentFieldName.isEmpty()
                      ? master->TableDef->IdentFieldName
                      : QStringLiteral("ID");
    MasterLinkField = pLinkField.trimmed();
}

QString TQueryBuilder::MasterCondition() const
{
    if (!FMasterSource || MasterField.isEmpty() || MasterLinkField.isEmpty() || Tables().Count() == 0)
        return QString();
    // For example first table "Items", link field "OrderID" and master field "ID" give the
    // qualified Items.OrderID column followed by "=:ID", a parameter filled from the master's
    // current record; empty when any part is missing.
    return SQLField(Tables().Items(0)->RefName(), MasterLinkField) + QStringLiteral("=:") + MasterField;
}

void TQueryBuilder::Clear()
{
    // The master state lives only here, so it is reset after the base clears tables and fields.
    TQueryBuilderDBLo::Clear();
    FMasterSource = nullptr;
    MasterTableID = -1;
    MasterField.clear();
    MasterLinkField.clear();
}

void TQueryBuilder::DefineQuery(TDAQuery *pDataset)
{
    TQueryBuilderDBLo::DefineQuery(pDataset);
    // The master source is set after the SQL is written, so the query binds the master parameter
    // of the new text.
    if (pDataset && FMasterSource)
        pDataset->SetMasterSource(FMasterSource);
}

bool TQueryBuilder::CreateFields(TDAQuery *pDataset) const
{
    if (!pDataset)
        return false;
    bool allCreated = true;
    for (const auto &info : Fields()) {
        // A bare "*" stands for every defined column of its table, expanded from the definition
        // instead of a single field.
        if (info->FieldName == QLatin1String("*") && info->Expression.isEmpty()) {
            const TDBTableInfo *registered = Database() ? Database()->FindTableInfo(info->TableName) : nullptr;
            // Columns of the first table keep plain names; those of joined tables are given the
            // table name as a prefix.
            const bool first = Tables().Count() > 0 && SameText(Tables().Items(0)->RefName(), info->TableName);
            if (registered && registered->TableDef)
                allCreated = registered->TableDef->FieldInfoList().CreateFields(pDataset, false,
                                                                                first ? QString() : info->TableName)
                             && allCreated;
            continue;
        }
        const TDBFieldClass *fieldClass = FindFieldClass(info->DataType);
        std::unique_ptr<TDAField> field =
            fieldClass ? fieldClass->Create() : CreateDefaultField(TDAFieldType::ftString);
        field->SetFieldName(info->ResultName());
        field->SetDisplayLabel(info->DisplayName);
        if (info->DisplayWidth > 0)
            field->SetDisplayWidth(info->DisplayWidth);
        field->SetVisible(info->Visible);
        field->SetCalculated(info->CalcField);
        // Only plain columns get their definition; aggregates and expressions have none.
        field->SetFieldInfo(info->SQLAggregat == sqlNone && info->Expression.isEmpty()
                                ? Definition(info->TableName, info->FieldName)
                                : nullptr);
        pDataset->AddField(std::move(field));
    }
    return allCreated;
}

void TQueryBuilder::Refresh(TDAQuery *pDataset) const
{
    // A closed query is left closed; only an open one is requeried.
    if (pDataset && pDataset->Active())
        pDataset->Requery();
}
