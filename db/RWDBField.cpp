/*
 * Maps framework field type codes to a dataset field type and a factory for the field object.
 * FindFieldClass looks a code up in a table that is built once, on first use, as a function-local
 * static. Most codes create a framework subclass that reports value changes. fcVarBytes and
 * fcAutoInc use the dataset layer's CreateDefaultField. The percent code stores as a float but
 * displays with a percent sign.
 */
#include "RWDBField.h"

#include "RWDBFieldInfo.h"

#include <QLocale>

#include <map>

namespace {

template <class TField>
TDBFieldClass FieldClass(TDAFieldType datasetFieldType)
{
    // The factory holds no state, so each call makes a fresh, default-constructed field.
    return {datasetFieldType, [] { return std::make_unique<TField>(); }};
}

TDBFieldClass LayerFieldClass(TDAFieldType datasetFieldType)
{
    // The type is captured by value because the factory runs long after this call returns.
    return {datasetFieldType, [datasetFieldType] { return CreateDefaultField(datasetFieldType); }};
}

const std::map<int, TDBFieldClass> &FieldClasses()
{
    static const std::map<int, TDBFieldClass> classes{
        {fcString, FieldClass<TRWStringField>(TDAFieldType::ftString)},
        {fcSmallInt, FieldClass<TRWSmallIntField>(TDAFieldType::ftSmallint)},
        {fcInteger, FieldClass<TRWIntegerField>(TDAFieldType::ftInteger)},
        {fcBoolean, FieldClass<TRWBooleanField>(TDAFieldType::ftBoolean)},
        {fcFloat, FieldClass<TRWFloatField>(TDAFieldType::ftFloat)},
        {fcCurrency, FieldClass<TRWCurrencyField>(TDAFieldType::ftCurrency)},
        {fcBCD, FieldClass<TRWBCDField>(TDAFieldType::ftBCD)},
        {fcDate, FieldClass<TRWDateField>(TDAFieldType::ftDate)},
        {fcTime, FieldClass<TRWTimeField>(TDAFieldType::ftTime)},
        {fcDateTime, FieldClass<TRWDateTimeField>(TDAFieldType::ftDateTime)},
        {fcVarBytes, LayerFieldClass(TDAFieldType::ftVarBytes)},
        {fcAutoInc, LayerFieldClass(TDAFieldType::ftAutoInc)},
        {fcMemo, FieldClass<TRWMemoField>(TDAFieldType::ftMemo)},
        {fcWideString,
         {TDAFieldType::ftWideString, [] { return std::make_unique<TRWStringField>(TDAFieldType::ftWideString); }}},
        {fcWideMemo, FieldClass<TRWWideMemoField>(TDAFieldType::ftWideMemo)},
        {fcPercent, FieldClass<TRWPercentField>(TDAFieldType::ftFloat)},
    };
    return classes;
}

} // namespace

QString TRWPercentField::DisplayText() const
{
    // An explicit display format wins over the percent suffix.
    if (!DisplayFormat().isEmpty())
        return TRWFloatField::DisplayText();
    const QVariant value = Value();
    // A null value shows as empty. Otherwise the text uses the current locale with two decimals:
    // 12.5 shows as "12.50 %" in English and "12,50 %" in German.
    return value.isNull() ? QString() : QLocale().toString(value.toDouble(), 'f', 2) + QStringLiteral(" %");
}

const TDBFieldClass *FindFieldClass(int code)
{
    const auto &classes = FieldClasses();
    const auto found = classes.find(code);
    return found == classes.end() ? nullptr : &found->second;
}
