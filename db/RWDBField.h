#pragma once

// The framework's field classes and the registry of field type codes.

#include "RWDAField.h"
#include "RWDAQuery.h"

#include <functional>
#include <memory>

// Implemented by whatever owns a dataset and wants to hear of every value change
// of its fields (the dataset wrappers).
class IRWFieldChangeListener
{
public:
    virtual ~IRWFieldChangeListener() = default;
    virtual void FieldChanged(TDAField *Sender) = 0;
};

// Adds to a field kind of the dataset layer: a changed value is reported to the
// listener that owns the field's dataset.
template <class TBase>
class TRWFieldChangeReport : public TBase
{
public:
    using TBase::TBase;

protected:
    void Changed() override
    {
        TBase::Changed();
        if (TDAQuery *dataset = this->Dataset()) {
            if (auto *listener = dynamic_cast<IRWFieldChangeListener *>(dataset->parent()))
                listener->FieldChanged(this);
        }
    }
};

class TRWStringField : public TRWFieldChangeReport<TDAStringField>
{
public:
    using TRWFieldChangeReport::TRWFieldChangeReport;
};

class TRWSmallIntField : public TRWFieldChangeReport<TDAIntegerField>
{
public:
    TRWSmallIntField() : TRWFieldChangeReport(TDAFieldType::ftSmallint) {}
};

class TRWIntegerField : public TRWFieldChangeReport<TDAIntegerField>
{
public:
    TRWIntegerField() : TRWFieldChangeReport(TDAFieldType::ftInteger) {}
};

class TRWBooleanField : public TRWFieldChangeReport<TDABooleanField>
{};

class TRWFloatField : public TRWFieldChangeReport<TDAFloatField>
{
public:
    TRWFloatField() : TRWFieldChangeReport(TDAFieldType::ftFloat) {}
};

class TRWCurrencyField : public TRWFieldChangeReport<TDAFloatField>
{
public:
    TRWCurrencyField() : TRWFieldChangeReport(TDAFieldType::ftCurrency) {}
};

class TRWBCDField : public TRWFieldChangeReport<TDAFloatField>
{
public:
    TRWBCDField() : TRWFieldChangeReport(TDAFieldType::ftBCD) {}
};

class TRWDateField : public TRWFieldChangeReport<TDADateTimeField>
{
public:
    TRWDateField() : TRWFieldChangeReport(TDAFieldType::ftDate) {}
};

class TRWTimeField : public TRWFieldChangeReport<TDADateTimeField>
{
public:
    TRWTimeField() : TRWFieldChangeReport(TDAFieldType::ftTime) {}
};

class TRWDateTimeField : public TRWFieldChangeReport<TDADateTimeField>
{
public:
    TRWDateTimeField() : TRWFieldChangeReport(TDAFieldType::ftDateTime) {}
};

class TRWMemoField : public TRWFieldChangeReport<TDAMemoField>
{
public:
    TRWMemoField() : TRWFieldChangeReport(TDAFieldType::ftMemo) {}
};

class TRWWideMemoField : public TRWFieldChangeReport<TDAMemoField>
{
public:
    TRWWideMemoField() : TRWFieldChangeReport(TDAFieldType::ftWideMemo) {}
};

// A float shown with the suffix " %" when it has no display format.
class TRWPercentField : public TRWFloatField
{
public:
    QString DisplayText() const override;
};

// What the registry knows of a field type code.
struct TDBFieldClass
{
    TDAFieldType DatasetFieldType;
    std::function<std::unique_ptr<TDAField>()> Create;
};

// The class of a code, or nullptr for a code that is not registered.
const TDBFieldClass *FindFieldClass(int code);
