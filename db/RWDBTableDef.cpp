/*
 * Builds a table's column list. Each typed adder funnels into AddField, which fills one field
 * definition and appends it to the definition's list. The typed adders fix type, size and decimals
 * for their kind, so callers give only names, options and labels. DefineFields seeds a table with
 * an auto-increment ident column and four audit columns, depending on Options. Link columns take
 * the definition's LinkFieldType and LinkFieldSize until the database object aligns them with
 * their master column.
 */
#include "RWDBTableDef.h"

#include "RWUtils.h"

TDBFieldInfo *TRWTableDefLo::AddField(const QString &pFieldName, int pFieldType, int pFieldSize, int pFieldDecimals,
                                      TDBFieldOptionSet pFieldOption, const QString &pFieldEditMask,
                                      const QString &pFieldDispMask, const QString &pFieldLabel, int pFieldDispLen)
{
    // The new definition is handed to the list, which owns it from then on.
    auto info = std::make_unique<TDBFieldInfo>();
    info->FieldName = pFieldName;
    info->FieldType = pFieldType;
    info->FieldSize = pFieldSize;
    info->FieldDecimals = pFieldDecimals;
    info->SetFieldOption(pFieldOption);
    info->FieldEditMask = pFieldEditMask;
    info->FieldDispMask = pFieldDispMask;
    info->FieldLabel = IsBlank(pFieldLabel) ? pFieldName : pFieldLabel;
    info->FieldDispLen = pFieldDispLen;
    return FFieldInfoList.Add(std::move(info));
}

TDBFieldInfo *TRWTableDefLo::AddStrField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption,
                                         const QString &pFieldEditMask, const QString &pFieldLabel, int pFieldDispLen)
{
    // String columns get no display mask; the edit mask is the only format they take.
    return AddField(pFieldName, fcString, pFieldSize, 0, pFieldOption, pFieldEditMask, QString(), pFieldLabel,
                    pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddStrField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption,
                                         const QStringList &pFieldValues, const QString &pFieldLabel, int pFieldDispLen)
{
    TDBFieldInfo *info =
        AddField(pFieldName, fcString, pFieldSize, 0, pFieldOption, QString(), QString(), pFieldLabel, pFieldDispLen);
    // The allowed values are set after adding, so this overload has neither an edit mask nor a
    // display mask.
    info->FieldValueList = pFieldValues;
    return info;
}

TDBFieldInfo *TRWTableDefLo::AddIntField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption,
                                         const QString &pFieldLabel, int pFieldDispLen)
{
    // Size 5 gives fcSmallInt and size 6 fcInteger; the size itself is stored unchanged.
    return AddField(pFieldName, pFieldSize > 5 ? fcInteger : fcSmallInt, pFieldSize, 0, pFieldOption, QString(),
                    QString(), pFieldLabel, pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddFloatField(const QString &pFieldName, int pFieldSize, int pFieldPrec,
                                           TDBFieldOptionSet pFieldOption, const QString &pFieldLabel,
                                           int pFieldDispLen)
{
    // The precision becomes the decimals, e.g. AddFloatField("RATE", 8, 3) gives size 8 with 3
    // decimals.
    return AddField(pFieldName, fcFloat, pFieldSize, pFieldPrec, pFieldOption, QString(), QString(), pFieldLabel,
                    pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddCurrencyField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption,
                                              const QString &pFieldLabel, int pFieldDispLen)
{
    // Two decimals unless the other overload is called.
    return AddCurrencyField(pFieldName, pFieldSize, 2, pFieldOption, pFieldLabel, pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddCurrencyField(const QString &pFieldName, int pFieldSize, int pFieldDecimals,
                                              TDBFieldOptionSet pFieldOption, const QString &pFieldLabel,
                                              int pFieldDispLen)
{
    return AddField(pFieldName, fcCurrency, pFieldSize, pFieldDecimals, pFieldOption, QString(), QString(), pFieldLabel,
                    pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddPercentField(const QString &pFieldName, TDBFieldOptionSet pFieldOption,
                                             const QString &pFieldLabel, int pFieldDispLen)
{
    // Size 3 and 2 decimals, whatever the caller wants.
    return AddField(pFieldName, fcPercent, 3, 2, pFieldOption, QString(), QString(), pFieldLabel, pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddBooleanField(const QString &pFieldName, const QString &pFieldLabel,
                                             TDBFieldOptionSet pFieldOption, int pFieldDispLen)
{
    // Size 1 and no decimals; in this adder the label comes before the options.
    return AddField(pFieldName, fcBoolean, 1, 0, pFieldOption, QString(), QString(), pFieldLabel, pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddDateField(const QString &pFieldName, TDBFieldOptionSet pFieldOption,
                                          const QString &pFieldLabel, int pFieldDispLen)
{
    // Dates and times both take size 8.
    return AddField(pFieldName, fcDate, 8, 0, pFieldOption, QString(), QString(), pFieldLabel, pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddTimeField(const QString &pFieldName, TDBFieldOptionSet pFieldOption,
                                          const QString &pFieldLabel, int pFieldDispLen)
{
    return AddField(pFieldName, fcTime, 8, 0, pFieldOption, QString(), QString(), pFieldLabel, pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddMemoField(const QString &pFieldName, const QString &pFieldLabel, int pFieldDispLen)
{
    // Memo columns take size 65535 and no options.
    return AddField(pFieldName, fcMemo, 65535, 0, {}, QString(), QString(), pFieldLabel, pFieldDispLen);
}

TDBFieldInfo *TRWTableDefLo::AddFileNameField(const QString &pFieldName, const QString &pFieldLabel)
{
    // Fixed size 255, with no options and no display length.
    return AddField(pFieldName, fcString, 255, 0, {}, QString(), QString(), pFieldLabel, 0);
}

TDBFieldInfo *TRWTableDefLo::AddImageNameField(const QString &pFieldName, TDBFieldOptionSet pFieldOption,
                                               const QString &pFieldLabel)
{
    // Fixed size 50, with the caller's options.
    return AddField(pFieldName, fcString, 50, 0, pFieldOption, QString(), QString(), pFieldLabel, 0);
}

TRWTableDef::TRWTableDef() = default;

// The list is created on the first call and kept, so the reference stays valid as long as the
// definition lives.
TDBFilterList &TRWTableDef::FilterList()
{
    if (!FFilterList)
        FFilterList = std::make_unique<TDBFilterList>();
    return *FFilterList;
}

bool TRWTableDef::DefineFields()
{
    // The ident column comes first in the list. A blank IdentFieldName is written back as "ID",
    // which AddLink and TableCreate read afterwards.
    if (Options.Contains(tblOptIdentField)) {
        if (IsBlank(IdentFieldName))
            IdentFieldName = QStringLiteral("ID");
        // Size 10, auto-increment; AdjustLinkFieldTypes checks for fcAutoInc to choose the type of
        // detail link columns.
        if (!AddField(IdentFieldName, fcAutoInc, 10, 0))
            return false;
    }
    if (Options.Contains(TblOptPrefixDates)) {
        // With the default Options the list starts ID, ENTRYDATE, ENTRYUSER, UPDATEDATE,
        // UPDATEUSER; && stops at the first adder that returns null.
        return AddDateField(QStringLiteral("ENTRYDATE"), {}, QStringLiteral("Anlagedatum"), 0)
               && AddStrField(QStringLiteral("ENTRYUSER"), 20, {}, QString(), QStringLiteral("angelegt durch"), 0)
               && AddDateField(QStringLiteral("UPDATEDATE"), {}, QStringLiteral("Änderungsdatum"), 0)
               && AddStrField(QStringLiteral("UPDATEUSER"), 20, {}, QString(), QStringLiteral("geändert durch"), 0);
    }
    // Reached when the audit option is off, whatever the ident step did.
    return true;
}

TDBFieldInfo *TRWTableDef::AddLinkField(const QString &pFieldName, TDBFieldOptionSet pFieldOption,
                                        const QString &pFieldLabel, int pFieldDispLen, const QString &pHint)
{
    // Type and size are taken from LinkFieldType and LinkFieldSize as they are now;
    // AdjustLinkFieldTypes may later overwrite them with the master column's type.
    TDBFieldInfo *info = AddField(pFieldName, LinkFieldType, LinkFieldSize, 0, pFieldOption.With(_fldOptIndex),
                                  QString(), QString(), pFieldLabel, pFieldDispLen);
    info->IsLinkField = true;
    info->Hint = pHint;
    return info;
}

TDBFieldInfo *TRWTableDef::GetFieldInfo(const QString &pFieldName) const
{
    // AdjustLinkFieldTypes treats a null result as a missing column and skips that link.
    return FieldInfoList().ItemByName(pFieldName);
}
