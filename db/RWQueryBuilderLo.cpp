/*
 * Builds SELECT statements as text from lists of tables, fields, clauses and sort fields, and
 * hands them to a dataset. Tables and fields live in owning lists with case-insensitive lookup,
 * while clauses are grouped so that an OR joins the latest clause of the same kind. SQLSelect,
 * SQLFrom, SQLWhere, SQLGroup, SQLHaving, SQLSort and LimitClause each build one part, and
 * GetQueryStrings keeps the non-blank ones in that order. Text values become named parameters
 * collected in FBoundValues, which DefineQuery copies into the dataset after setting its SQL;
 * Clear empties them together with the lists. Join columns and table columns come from the virtual
 * JoinColumns and TableColumns, which a derived builder overrides.
 */
#include "RWQueryBuilderLo.h"

#include "RWProgress.h"
#include "RWUtils.h"

namespace {

// Every name lookup in this file goes through this case-insensitive comparison.
bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Wrapping each condition keeps AND/OR precedence intact when conditions are combined later.
QString Parenthesized(const QString &pText)
{
    return '(' + pText + ')';
}

} // namespace

// opEqual, and any value not listed, falls through to "=".
QString OperatorSign(TOperator pOperator)
{
    switch (pOperator) {
    case opEqualGreater:
        return QStringLiteral(">=");
    case opEqualLess:
        return QStringLiteral("<=");
    case opUnEqual:
        return QStringLiteral("<>");
    case opLess:
        return QStringLiteral("<");
    case opGreater:
        return QStringLiteral(">");
    case opEqual:
        break;
    }
    return QStringLiteral("=");
}

// The list owns the entry; the returned pointer stays usable until the list is cleared, since the
// object itself lives on the heap.
TQBTableInfo *TQBTableList::Add(std::unique_ptr<TQBTableInfo> info)
{
    FItems.push_back(std::move(info));
    return FItems.back().get();
}

// The trimmed name matches a table name or a non-empty alias, ignoring case, and the first match
// in insertion order wins. Example: " orders " finds a table whose alias is Orders.
TQBTableInfo *TQBTableList::Find(const QString &pName) const
{
    const QString name = pName.trimmed();
    for (const auto &table : FItems) {
        if (SameText(table->TableName, name) || (!table->TableAlias.isEmpty() && SameText(table->TableAlias, name)))
            return table.get();
    }
    return nullptr;
}

// An ID of zero or below never matches, even if a table carries that ID.
TQBTableInfo *TQBTableList::Find(int pTableID) const
{
    for (const auto &table : FItems) {
        if (table->TableID == pTableID && pTableID > 0)
            return table.get();
    }
    return nullptr;
}

TQBFieldInfo *TQBFieldInfoList::Add(std::unique_ptr<TQBFieldInfo> info)
{
    FItems.push_back(std::move(info));
    return FItems.back().get();
}

// The table is ignored here; the first field whose name or non-empty alias matches is returned.
TQBFieldInfo *TQBFieldInfoList::Find(const QString &pName) const
{
    for (const auto &field : FItems) {
        if (SameText(field->FieldName, pName) || (!field->Alias.isEmpty() && SameText(field->Alias, pName)))
            return field.get();
    }
    return nullptr;
}

// A blank table name matches fields of any table; only the table name is trimmed before comparing.
TQBFieldInfo *TQBFieldInfoList::Find(const QString &pTableName, const QString &pFieldName) const
{
    for (const auto &field : FItems) {
        const bool sameName =
            SameText(field->FieldName, pFieldName) || (!field->Alias.isEmpty() && SameText(field->Alias, pFieldName));
        if (sameName && (IsBlank(pTableName) || SameText(field->TableName, pTableName.trimmed())))
            return field.get();
    }
    return nullptr;
}

// One condition gives "(a)"; several give "((a) OR (b))", so the group reads as a single term when
// joined with AND.
QString TQBClause::Text() const
{
    if (Conditions.size() == 1)
        return Parenthesized(Conditions.first());
    QStringList parts;
    for (const QString &condition : Conditions)
        parts.append(Parenthesized(condition));
    return Parenthesized(parts.join(QStringLiteral(" OR ")));
}

// Blank conditions are dropped. With qbOR the condition joins the most recent clause that has the
// same HAVING flag, searched from the end; with qbAND, or when no such clause exists, a new clause
// starts. Example: AND a, OR b, AND c gives ((a) OR (b)) AND (c).
void TQBClauseList::Add(const QString &pCondition, TClauseOperator pClauseOperator, bool pHavingClause)
{
    if (IsBlank(pCondition))
        return;
    for (auto it = FItems.rbegin(); pClauseOperator == qbOR && it != FItems.rend(); ++it) {
        if (it->HavingClause == pHavingClause) {
            it->Conditions.append(pCondition);
            return;
        }
    }
    FItems.push_back({{pCondition}, pHavingClause});
}

TQueryBuilderLo::TQueryBuilderLo(QObject *AOwner) : QObject(AOwner)
{
}

// The DBMS is taken from the new connection, so the dialect follows it; ConnectionChanged then
// lets the builder refresh connection-dependent state.
void TQueryBuilderLo::SetConnection(TDAConnection *pConnection)
{
    FConnection = pConnection;
    SetDBMS(GetDBMS(pConnection));
    ConnectionChanged();
}

// A MaxRecordCount of zero or less means no limit; for a positive count the dialect decides
// whether the top or the limit form yields text.
QString TQueryBuilderLo::TopClause() const
{
    return MaxRecordCount > 0 ? Dialect().TopClause(MaxRecordCount) : QString();
}

QString TQueryBuilderLo::LimitClause() const
{
    return MaxRecordCount > 0 ? Dialect().LimitClause(MaxRecordCount) : QString();
}

// Example: with MaxRecordCount 0 and table T the result is "SELECT * FROM T"; trimmed removes the
// space an empty limit would leave.
QString TQueryBuilderLo::OpenTableStatement(const QString &pTableName) const
{
    const QString top = TopClause();
    const QString limit = LimitClause();
    return (QStringLiteral("SELECT ") + (top.isEmpty() ? QString() : top + ' ') + QStringLiteral("* FROM ") + pTableName
            + (limit.isEmpty() ? QString() : ' ' + limit))
        .trimmed();
}

// A dataset that already has a connection keeps it; the builder's connection is used only when
// none is set.
void TQueryBuilderLo::OpenTable(TDAQuery *pDataset, const QString &pTableName)
{
    if (!pDataset)
        return;
    pDataset->Close();
    if (!pDataset->Connection())
        pDataset->SetConnection(FConnection);
    pDataset->SetSQL(OpenTableStatement(pTableName));
    pDataset->Open();
}

// Both versions are read only while connected; otherwise they fall back to an empty text and 0.
void TQueryBuilderLow::ConnectionChanged()
{
    const bool connected = Connection() && Connection()->Connected();
    FDriverVersion = connected ? GetDriverVersion(Connection()) : QString();
    FJetVersion = connected ? GetJetVersion(Connection()) : 0;
}

// Numbering from the current count plus one keeps names unique until Clear empties the list: the
// first value becomes :qbValue1, the second :qbValue2.
QString TQueryBuilderLow::BindValue(const QVariant &pValue)
{
    // A name no column and no hand-written parameter uses: a detail query takes the
    // values of parameters named like its master's columns from the master.
    const QString name = QStringLiteral("qbValue%1").arg(FBoundValues.size() + 1);
    FBoundValues.append({name, pValue});
    return ':' + name;
}

// The text is trimmed here; a blank result is then dropped by the clause list.
void TQueryBuilderLow::AddClause(const QString &pClause, TClauseOperator pClauseOperator, bool pHavingClause)
{
    FClauses.Add(pClause.trimmed(), pClauseOperator, pHavingClause);
}

// A field already in the query supplies its full expression, and an aggregate field sets vHaving
// so the condition lands in HAVING rather than WHERE. A null value gives IS NULL for opEqual and
// NOT NULL for every other operator, built from the table and field names rather than the
// expression.
QString TQueryBuilderLow::ComparisonCondition(const QString &pTableName, const QString &pFieldName,
                                              const QVariant &pValue, TOperator pOperator, bool &vHaving)
{
    const TQBFieldInfo *field = FFields.Find(pTableName, pFieldName);
    vHaving = field && field->SQLAggregat != sqlNone;
    const QString expression = field ? FieldExpression(*field) : SQLField(pTableName, pFieldName);
    if (pValue.isNull())
        return pOperator == opEqual ? SQLIsNull(pTableName, pFieldName) : SQLNotNull(pTableName, pFieldName);
    // opUnEqual flips the boolean: true with opUnEqual yields the dialect's condition for false.
    if (pValue.typeId() == QMetaType::Bool) {
        return Dialect().BooleanCondition(expression, pValue.toBool() != (pOperator == opUnEqual));
    }
    // Texts may come from the user; numbers and dates keep their literals.
    if (pValue.typeId() == QMetaType::QString)
        return expression + OperatorSign(pOperator) + BindValue(SQLTextValue(pValue.toString()));
    return expression + OperatorSign(pOperator) + ValueToStr(pValue);
}

void TQueryBuilderLow::AddClause(const QString &pTableName, const QString &pFieldName, const QVariant &pValue,
                                 TOperator pOperator, TClauseOperator pClauseOperator)
{
    // A blank field name adds nothing.
    if (IsBlank(pFieldName))
        return;
    bool having = false;
    const QString condition = ComparisonCondition(pTableName, pFieldName, pValue, pOperator, having);
    FClauses.Add(condition, pClauseOperator, having);
}

// Compares two columns directly, so nothing is bound; if either field name is blank, nothing is
// added.
void TQueryBuilderLow::AddClause(const QString &pTableName, const QString &pFieldName, const QString &pCompareTablename,
                                 const QString &pCompareFieldname, TOperator pOperator, TClauseOperator pClauseOperator)
{
    if (IsBlank(pFieldName) || IsBlank(pCompareFieldname))
        return;
    AddClause(SQLField(pTableName, pFieldName) + OperatorSign(pOperator)
                  + SQLField(pCompareTablename, pCompareFieldname),
              pClauseOperator);
}

// The dialect-adjusted pattern is passed as a bound parameter, not inlined into the text.
void TQueryBuilderLow::AddClauseLike(const QString &pTableName, const QString &pFieldName, const QVariant &pValue,
                                     bool pPartialSearch, TClauseOperator pClauseOperator)
{
    if (IsBlank(pFieldName))
        return;
    const QString pattern = Dialect().LikePattern(SQLLikePattern(pValue, pPartialSearch));
    AddClause(SQLField(pTableName, pFieldName) + QStringLiteral(" LIKE ") + BindValue(pattern), pClauseOperator);
}

void TQueryBuilderLow::AddClauseNull(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp)
{
    AddClause(SQLIsNull(pTableName, pFieldName), pOp);
}

void TQueryBuilderLow::AddClauseNotNull(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp)
{
    AddClause(SQLNotNull(pTableName, pFieldName), pOp);
}

void TQueryBuilderLow::AddClauseEmpty(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp)
{
    AddClause(SQLEmpty(SQLField(pTableName, pFieldName)), pOp);
}

void TQueryBuilderLow::AddClauseNotEmpty(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp)
{
    AddClause(SQLNotEmpty(pTableName, pFieldName), pOp);
}

void TQueryBuilderLow::AddClauseNotEmptyOrNull(const QString &pTableName, const QString &pFieldName,
                                               TClauseOperator pOp)
{
    AddClause(SQLNotEmptyOrNull(pTableName, pFieldName), pOp);
}

void TQueryBuilderLow::AddClauseHasDate(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp)
{
    AddClause(SQLHasDate(DBMS(), pTableName, pFieldName), pOp);
}

// A value on or before the fixed cutoff date counts as having no date, as does null; the two parts
// stay together because the clause wraps its condition in parentheses.
void TQueryBuilderLow::AddClauseNoDate(const QString &pTableName, const QString &pFieldName, TClauseOperator pOp)
{
    AddClause(SQLFieldName(pTableName, pFieldName, true) + QStringLiteral("<=")
                  + SQLDateStrValue(DBMS(), QStringLiteral("01.01.1900")) + QStringLiteral(" OR ")
                  + SQLIsNull(pTableName, pFieldName),
              pOp);
}

// An empty list adds nothing; the values are joined exactly as given, so the caller must pass
// ready SQL literals.
void TQueryBuilderLow::AddClauseInGroup(const QString &pTableName, const QString &pFieldName,
                                        const QStringList &pValues, TClauseOperator pOp)
{
    if (!pValues.isEmpty())
        AddClause(SQLField(pTableName, pFieldName) + QStringLiteral(" IN (") + pValues.join(',') + ')', pOp);
}

void TQueryBuilderLow::AddClauseNotInGroup(const QString &pTableName, const QString &pFieldName,
                                           const QStringList &pValues, TClauseOperator pOp)
{
    if (!pValues.isEmpty())
        AddClause(SQLField(pTableName, pFieldName) + QStringLiteral(" NOT IN (") + pValues.join(',') + ')', pOp);
}

// Sort fields added this way have no table and the ID -1.
void TQueryBuilderLow::AddSortField(const QString &pFieldName, bool pDescending)
{
    AddSortFieldInfo({-1, QString(), pFieldName.trimmed(), QString(), pDescending});
}

// A blank field name or a repeat of the same table and field, ignoring case, is ignored; the
// display name defaults to the field name.
void TQueryBuilderLow::AddSortFieldInfo(const TQBSortFieldInfo &pInfo)
{
    if (IsBlank(pInfo.FieldName))
        return;
    for (const TQBSortFieldInfo &sortField : FSortFields) {
        if (SameText(sortField.TableName, pInfo.TableName) && SameText(sortField.FieldName, pInfo.FieldName))
            return;
    }
    TQBSortFieldInfo info = pInfo;
    if (info.DisplayName.isEmpty())
        info.DisplayName = info.FieldName;
    FSortFields.push_back(info);
}

// Bound values are cleared with the clauses, so parameter numbering starts over at qbValue1.
void TQueryBuilderLow::Clear()
{
    FTables.Clear();
    FClauses.Clear();
    FFields.Clear();
    FSortFields.clear();
    FBoundValues.clear();
    Unique = false;
}

// The order of precedence is an explicit expression, then an aggregate (over AggregatField if set,
// else the field), then a month or year function, then the plain column.
QString TQueryBuilderLow::FieldExpression(const TQBFieldInfo &pField) const
{
    if (!pField.Expression.isEmpty())
        return pField.Expression;
    if (pField.SQLAggregat != sqlNone)
        return SQLAggregat(
            pField.SQLAggregat,
            SQLField(pField.TableName, pField.AggregatField.isEmpty() ? pField.FieldName : pField.AggregatField));
    const QString column = SQLFieldName(pField.TableName, pField.FieldName, true);
    switch (pField.SQLFunction) {
    case sqlfnMonth:
        return SQLMonth(column);
    case sqlfnYear:
        return SQLYear(column);
    case sqlfnNone:
        break;
    }
    return column;
}

// A field with an NVL value is wrapped and, lacking an alias, takes its field name as the alias;
// the alias is quoted for the DBMS.
QString TQueryBuilderLow::SelectFieldText(const TQBFieldInfo &pField) const
{
    QString text = FieldExpression(pField);
    QString alias = pField.Alias;
    if (!pField.NVLValue.isEmpty()) {
        text = SQLNVL(text, pField.NVLValue);
        // Without an alias the column would lose its name to the expression.
        if (alias.isEmpty())
            alias = pField.FieldName;
    }
    if (!alias.isEmpty())
        text += QStringLiteral(" AS ") + QuoteAlias(DBMS(), alias);
    return text;
}

// Hidden and calculated fields are skipped, and fields needing grouping are appended after all
// others. A "*" field of the first table or of an unknown table stays as table.*; for any other
// table each column is listed with the alias RefName_column so names from different tables cannot
// clash. With no fields at all, every table without literal join text contributes RefName.*.
QString TQueryBuilderLow::SQLSelect() const
{
    QStringList fields;
    QStringList grouped;
    const TQBTableInfo *first = FTables.Count() > 0 ? FTables.Items(0) : nullptr;
    for (const auto &field : FFields) {
        if (!field->Visible || field->CalcField)
            continue;
        if (field->NeedsGrouping()) {
            grouped.append(SelectFieldText(*field));
        } else if (field->FieldName == QLatin1String("*") && field->Expression.isEmpty()) {
            const TQBTableInfo *table = FTables.Find(field->TableName);
            if (!table || table == first) {
                fields.append(SQLField(field->TableName, QStringLiteral("*")));
                continue;
            }
            for (const QString &column : TableColumns(*table))
                fields.append(SQLField(table->RefName(), column) + QStringLiteral(" AS ")
                              + QuoteAlias(DBMS(), table->RefName() + '_' + column));
        } else {
            fields.append(SelectFieldText(*field));
        }
    }
    fields.append(grouped);
    if (fields.isEmpty()) {
        for (const auto &table : FTables) {
            if (table->JoinCmd.isEmpty())
                fields.append(table->RefName() + QStringLiteral(".*"));
        }
    }
    QStringList parts{QStringLiteral("SELECT")};
    if (Unique)
        parts.append(QStringLiteral("DISTINCT"));
    if (!TopClause().isEmpty())
        parts.append(TopClause());
    if (!fields.isEmpty())
        parts.append(fields.join(','));
    return parts.join(' ');
}

// The alias is added only when it differs from the table name, ignoring case.
QString TQueryBuilderLow::FromTableText(const TQBTableInfo &pTable) const
{
    QString text = QuoteAlias(DBMS(), pTable.TableName);
    if (!pTable.TableAlias.isEmpty() && !SameText(pTable.TableAlias, pTable.TableName))
        text += QStringLiteral(" AS ") + pTable.TableAlias;
    return text;
}

// Left-joined tables that have join columns are chained onto the first table, and each further
// join wraps the chain so far, as in "(A LEFT JOIN B ON ..) LEFT JOIN C ON ..". Other tables
// follow the chain as a comma list, leaving out the first table once it heads a chain, and literal
// JoinCmd texts come after the whole list.
QString TQueryBuilderLow::SQLFrom() const
{
    if (FTables.Count() == 0)
        return QString();
    const TQBTableInfo *first = FTables.Items(0);
    QString chain;
    int joins = 0;
    for (const auto &table : FTables) {
        QString masterColumn;
        QString detailColumn;
        if (table.get() == first || table->JoinType != jtLeftJoin || !JoinColumns(*table, masterColumn, detailColumn))
            continue;
        if (joins == 0)
            chain = FromTableText(*first);
        else
            chain = Parenthesized(chain);
        QString joined = table->TableName;
        if (!table->TableAlias.isEmpty() && !SameText(table->TableAlias, table->TableName))
            joined += QStringLiteral(" AS ") + table->TableAlias;
        chain += QStringLiteral(" LEFT JOIN ") + joined + QStringLiteral(" ON ") + detailColumn + '=' + masterColumn;
        ++joins;
    }
    QStringList list;
    if (!chain.isEmpty())
        list.append(chain);
    QStringList literalJoins;
    for (const auto &table : FTables) {
        if (!table->JoinCmd.isEmpty())
            literalJoins.append(table->JoinCmd);
        else if (table->JoinType != jtLeftJoin && !(table.get() == first && joins > 0))
            list.append(FromTableText(*table));
    }
    QString from = QStringLiteral("FROM ") + list.join(',');
    if (!literalJoins.isEmpty())
        from += ' ' + literalJoins.join(' ');
    return from;
}

// Inner joins appear here as master=detail conditions instead of JOIN syntax; they, the non-HAVING
// clauses and the master condition are all joined with AND.
QString TQueryBuilderLow::SQLWhere() const
{
    QStringList parts;
    for (const auto &table : FTables) {
        QString masterColumn;
        QString detailColumn;
        if (table->JoinType == jtInnerJoin && JoinColumns(*table, masterColumn, detailColumn))
            parts.append(Parenthesized(masterColumn + '=' + detailColumn));
    }
    for (const TQBClause &clause : FClauses) {
        if (!clause.HavingClause)
            parts.append(clause.Text());
    }
    const QString master = MasterCondition();
    if (!master.isEmpty())
        parts.append(master);
    return parts.isEmpty() ? QString() : QStringLiteral("WHERE ") + parts.join(QStringLiteral(" AND "));
}

// GROUP BY is written only when some field needs grouping and at least one visible,
// non-calculated, non-static field remains; static values are constants and need no grouping.
QString TQueryBuilderLow::SQLGroup() const
{
    bool grouping = false;
    QStringList others;
    for (const auto &field : FFields) {
        if (field->NeedsGrouping())
            grouping = true;
        else if (field->Visible && !field->CalcField && !field->IsStaticValue)
            others.append(FieldExpression(*field));
    }
    return grouping && !others.isEmpty() ? QStringLiteral("GROUP BY ") + others.join(',') : QString();
}

QString TQueryBuilderLow::SQLHaving() const
{
    QStringList parts;
    for (const TQBClause &clause : FClauses) {
        if (clause.HavingClause)
            parts.append(clause.Text());
    }
    return parts.isEmpty() ? QString() : QStringLiteral("HAVING ") + parts.join(QStringLiteral(" AND "));
}

// A sort field found in the query uses that field's expression, except a subselect, which is
// sorted by its result name so the subquery is not repeated; unknown fields are written as
// table.field.
QString TQueryBuilderLow::SQLSort() const
{
    QStringList parts;
    for (const TQBSortFieldInfo &sortField : FSortFields) {
        const TQBFieldInfo *field = FFields.Find(sortField.TableName, sortField.FieldName);
        QString text;
        if (field)
            text = field->IsSubSelect ? field->ResultName() : FieldExpression(*field);
        else
            text = SQLField(sortField.TableName, sortField.FieldName);
        parts.append(sortField.DescendSort ? text + QStringLiteral(" DESC") : text);
    }
    return parts.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + parts.join(',');
}

// Blank parts are dropped, so the joined statement never has empty lines.
QStringList TQueryBuilderLow::GetQueryStrings(bool pIncludeSortorder) const
{
    // The limit closes the statement: MySQL and SQLite accept it nowhere else.
    const QStringList candidates{SQLSelect(),  SQLFrom(),   SQLWhere(),
                                 SQLGroup(),   SQLHaving(), pIncludeSortorder ? SQLSort() : QString(),
                                 LimitClause()};
    QStringList lines;
    for (const QString &line : candidates) {
        if (!IsBlank(line))
            lines.append(line);
    }
    return lines;
}

QString TQueryBuilderLow::GetQueryString(bool pIncludeSortorder) const
{
    return GetQueryStrings(pIncludeSortorder).join('\n');
}

// The new dataset belongs to AOwner, or to the caller when AOwner is null.
TDAQuery *TQueryBuilderLow::CreateDataset(QObject *AOwner) const
{
    auto *query = new TDAQuery(AOwner);
    query->SetConnection(Connection());
    return query;
}

// Old SQL and parameters are cleared first; after the new text is set, each bound value is
// assigned to the parameter of the same name, and a name with no parameter is skipped.
void TQueryBuilderLow::DefineQuery(TDAQuery *pDataset)
{
    if (!pDataset)
        return;
    pDataset->ClearSQL();
    pDataset->Params().clear();
    if (!pDataset->Connection())
        pDataset->SetConnection(Connection());
    pDataset->SetSQL(GetQueryString(true));
    for (const TDAParam &bound : FBoundValues)
        if (TDAParam *param = pDataset->FindParam(bound.Name))
            param->Value = bound.Value;
}

// The dataset is closed before opening so the new SQL takes effect; the wait cursor lasts until
// the method returns unless pQuiet is set, and the result reports whether the dataset is active.
bool TQueryBuilderLow::Execute(TDAQuery *pDataset, bool pQuiet)
{
    if (!pDataset)
        return false;
    DefineQuery(pDataset);
    pDataset->Close();
    const TRWWaitCursor waitCursor(!pQuiet);
    pDataset->Open();
    return pDataset->Active();
}
