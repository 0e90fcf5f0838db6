/*
 * Turns field definitions into DDL inputs and into field objects on a dataset. CreateFields walks
 * the definitions, builds a unique name and label for each, and passes a TFieldSpec to
 * CreateFieldObject. CreateFieldObject looks up the type's class in the registry, configures the
 * new field from the definition, and hands ownership to the dataset. The lists own their items
 * through unique_ptr, and lookups by name return the first match.
 */
#include "RWDBFieldInfo.h"

#include "RWDBField.h"
#include "RWDBTool.h"
#include "RWMessages.h"
#include "RWUtils.h"

namespace {

// What one field object is made from.
struct TFieldSpec
{
    QString Name;
    int FieldType;
    int DispLen;
    QString Label;
    // Non-owning; it points at the definition inside the list that is being walked.
    const TDBFieldInfo *Info;
};

// A name no field of the dataset has yet: the name itself or name + "_" + n.
QString UniqueFieldName(const TDAQuery *dataset, const QString &name)
{
    QString unique = name;
    // The suffix always goes on the original name: if "Name" and "Name_1" exist, the result is
    // "Name_2".
    for (int n = 1; dataset->FindField(unique); ++n)
        unique = name + '_' + QString::number(n);
    return unique;
}

// Creates and attaches one field object; nullptr (after telling the user) when
// the type code has no class or the field cannot be made.
TDAField *CreateFieldObject(TDAQuery *dataset, const TFieldSpec &spec)
{
    int fieldType = spec.FieldType;
    // Dialects that store booleans as small integers get a small-integer field, so values read
    // back match.
    if (fieldType == fcBoolean && SQLDialect(GetDBMS(dataset->Connection())).BooleanAsSmallInt())
        fieldType = fcSmallInt;
    const TDBFieldClass *fieldClass = FindFieldClass(fieldType);
    if (!fieldClass) {
        ShowError(QStringLiteral("Feldtyp %1 konnte nicht initialisiert werden").arg(fieldType));
        return nullptr;
    }
    try {
        const TDBFieldInfo &info = *spec.Info;
        // The unique_ptr frees the field if any setter throws before AddField takes it.
        std::unique_ptr<TDAField> field = fieldClass->Create();
        field->SetFieldName(spec.Name);
        if (!info.FieldEditMask.isEmpty())
            field->SetEditMask(info.FieldEditMask);
        // Display masks are applied only to float-based fields.
        if (!info.FieldDispMask.isEmpty() && dynamic_cast<TDAFloatField *>(field.get()))
            field->SetDisplayFormat(info.FieldDispMask);
        if (!spec.Label.isEmpty())
            field->SetDisplayLabel(spec.Label);
        field->SetRequired(info.HasOption(_fldOptRequired));
        field->SetReadOnly(info.HasOption(_fldOptReadOnly));
        field->SetCalculated(info.HasOption(_fldOptCalc));
        if (IsTextFieldType(field->DataType()))
            field->SetSize(info.FieldSize);
        else if (IsMemoFieldType(field->DataType()))
            field->SetSize(field->Calculated() ? info.FieldSize : 0);
        // DispLen 0 hides the field, and -1 shows it at the default width.
        field->SetVisible(spec.DispLen != 0 && !info.HasOption(_fldOptHidden));
        if (spec.DispLen != -1)
            field->SetDisplayWidth(spec.DispLen);
        field->SetFieldInfo(&info);
        if (!info.FieldConstraint.isEmpty()) {
            field->SetCustomConstraint(info.FieldConstraint);
            // A constraint without its own text gets a generic error message.
            field->SetConstraintErrorMessage(info.FieldConstraintErrorText.isEmpty() ? QStringLiteral("ungültiger Wert")
                                                                                     : info.FieldConstraintErrorText);
        }
        return dataset->AddField(std::move(field));
    } catch (const std::exception &e) {
        ShowException(e);
        return nullptr;
    }
}

} // namespace

void TDBFieldInfo::SetFieldOption(TDBFieldOptionSet options)
{
    // Adding _fldOptCalc always adds _fldOptProtected as well; clearing _fldOptCalc later leaves
    // protection as passed.
    FFieldOption = options.Contains(_fldOptCalc) ? options.With(_fldOptProtected) : options;
}

int TDBFieldInfo::DatasetFieldType() const
{
    const TDBFieldClass *fieldClass = FindFieldClass(FieldType);
    return fieldClass ? int(fieldClass->DatasetFieldType) : 0;
}

bool TDBFieldInfo::IsNumeric() const
{
    // The raw code is tested rather than the dataset type, so fcPercent (61) counts as numeric.
    switch (FieldType) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 14:
    case 61:
        return true;
    default:
        return false;
    }
}

TDBFieldInfo *TDBFieldInfoList::Add(std::unique_ptr<TDBFieldInfo> info)
{
    FItems.push_back(std::move(info));
    return FItems.back().get();
}

TDBFieldInfo *TDBFieldInfoList::AddField(const TDBFieldInfo &info)
{
    return Add(std::make_unique<TDBFieldInfo>(info));
}

TDBFieldInfo *TDBFieldInfoList::ItemByName(const QString &fieldName) const
{
    const int index = ItemIndexByName(fieldName);
    return index < 0 ? nullptr : Items(index);
}

int TDBFieldInfoList::ItemIndexByName(const QString &fieldName) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        // Names compare without case, and with duplicates the first wins.
        if (FItems[i]->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool TDBFieldInfoList::CreateFields(TDAQuery *pDataset, bool pCreateCalcFields, const QString &pAddTableName,
                                    const QString &pDisplayName) const
{
    bool allCreated = true;
    for (const auto &info : FItems) {
        // Calculated definitions are skipped unless asked for.
        if (info->HasOption(_fldOptCalc) && !pCreateCalcFields)
            continue;
        // With pAddTableName "Adr", field "Ort" becomes "Adr_Ort" before it is made unique.
        const QString name = IsBlank(pAddTableName) ? info->FieldName : pAddTableName + '_' + info->FieldName;
        // Link fields take the connection's link type in place of the declared code.
        const int fieldType = info->IsLinkField ? GetConnectionLinkFieldType(pDataset->Connection()) : info->FieldType;
        const QString label = IsBlank(pDisplayName) ? info->FieldLabel : pDisplayName;
        if (!CreateFieldObject(pDataset,
                               {UniqueFieldName(pDataset, name), fieldType, info->FieldDispLen, label, info.get()}))
            allCreated = false;
    }
    return allCreated;
}

bool TDBFieldInfoList::CreateFields(TDAQuery *pDataset, const QStringList &pFieldNames, bool pCheckDispLen,
                                    const QString &pDisplayName) const
{
    for (const QString &fieldName : pFieldNames) {
        const TDBFieldInfo *info = ItemByName(fieldName);
        // Unknown names are skipped silently. Fields are made with the declared type, with no
        // prefix and no link substitution.
        if (!info || (pCheckDispLen && info->FieldDispLen <= 0))
            continue;
        const QString label = IsBlank(pDisplayName) ? info->FieldLabel : pDisplayName;
        if (!CreateFieldObject(pDataset, {UniqueFieldName(pDataset, info->FieldName), info->FieldType,
                                          info->FieldDispLen, label, info}))
            return false;
    }
    return true;
}

void TDBFilterItem::SetExpression(const QString &expression)
{
    FExpression = expression;
    // A blank expression leaves the column comparison untouched.
    if (!IsBlank(expression)) {
        FieldName.clear();
        Value = QVariant();
    }
}

TDBFilterItem *TDBFilterList::Add(const TDBFilterItem &item)
{
    FItems.push_back(std::make_unique<TDBFilterItem>(item));
    return FItems.back().get();
}

TDBFilterItem *TDBFilterList::ItemByName(const QString &name) const
{
    for (const auto &item : FItems) {
        // The first match by SameName is returned.
        if (SameName(item->Name, name))
            return item.get();
    }
    return nullptr;
}
