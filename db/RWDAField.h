#pragma once

// Field objects of the dataset layer: one per column (or calculated value) of a
// query, carrying what grids and dialogs show and what the edit buffer checks.

#include "RWDataAccess.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TDAQuery;
class TDBFieldInfo;

// Converts a stored or given value into the form a field of the type holds:
// text, int (qlonglong for large integers), double, bool, QDate, QTime, QDateTime
// or QByteArray. Null and unreadable dates give null; other unreadable values
// throw EDatabaseError.
QVariant ToFieldValue(TDAFieldType type, const QVariant &value, const QString &fieldName);

bool IsTextFieldType(TDAFieldType type);
bool IsMemoFieldType(TDAFieldType type);

class TDAField
{
public:
    explicit TDAField(TDAFieldType dataType);
    virtual ~TDAField();
    TDAField(const TDAField &) = delete;
    TDAField &operator=(const TDAField &) = delete;

    TDAFieldType DataType() const { return FDataType; }
    TDAQuery *Dataset() const { return FDataset; }

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &name) { FFieldName = name; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    // The field name when no label was given.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &label) { FDisplayLabel = label; }
    int DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Calculated() const { return FCalculated; }
    void SetCalculated(bool calculated) { FCalculated = calculated; }
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &mask) { FEditMask = mask; }
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &format) { FDisplayFormat = format; }
    QString CustomConstraint() const { return FCustomConstraint; }
    void SetCustomConstraint(const QString &constraint) { FCustomConstraint = constraint; }
    QString ConstraintErrorMessage() const { return FConstraintErrorMessage; }
    void SetConstraintErrorMessage(const QString &text) { FConstraintErrorMessage = text; }
    // The table definition entry the field was created from, or none.
    const TDBFieldInfo *FieldInfo() const { return FFieldInfo; }
    void SetFieldInfo(const TDBFieldInfo *info) { FFieldInfo = info; }

    // Null while the dataset is closed or has no current record.
    QVariant Value() const;
    // Only in edit or insert mode (calculated fields: while calculating).
    void SetValue(const QVariant &value);
    void Clear() { SetValue(QVariant()); }
    bool IsNull() const { return Value().isNull(); }

    QString AsString() const;
    int AsInteger() const { return Value().toInt(); }
    double AsFloat() const { return Value().toDouble(); }
    bool AsBoolean() const { return Value().toBool(); }
    QDateTime AsDateTime() const;
    virtual QString DisplayText() const;

protected:
    // Runs after every value change; the base reports it to the dataset.
    virtual void Changed();

private:
    friend class TDAQuery;

    TDAFieldType FDataType;
    TDAQuery *FDataset = nullptr;
    QString FFieldName;
    int FSize = 0;
    QString FDisplayLabel;
    int FDisplayWidth = 0;
    bool FVisible = true;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FCalculated = false;
    QString FEditMask;
    QString FDisplayFormat;
    QString FCustomConstraint;
    QString FConstraintErrorMessage;
    const TDBFieldInfo *FFieldInfo = nullptr;
};

// The field kinds; each fixes the data types it serves.
class TDAStringField : public TDAField
{
public:
    explicit TDAStringField(TDAFieldType type = TDAFieldType::ftString) : TDAField(type) {}
};

class TDAMemoField : public TDAField
{
public:
    explicit TDAMemoField(TDAFieldType type = TDAFieldType::ftMemo) : TDAField(type) {}
};

class TDAIntegerField : public TDAField
{
public:
    explicit TDAIntegerField(TDAFieldType type = TDAFieldType::ftInteger) : TDAField(type) {}
};

class TDABooleanField : public TDAField
{
public:
    TDABooleanField() : TDAField(TDAFieldType::ftBoolean) {}
};

class TDAFloatField : public TDAField
{
public:
    explicit TDAFloatField(TDAFieldType type = TDAFieldType::ftFloat) : TDAField(type) {}
    // A display format such as "0.00" or "#,##0.0" fixes the decimals and grouping.
    QString DisplayText() const override;
};

class TDADateTimeField : public TDAField
{
public:
    explicit TDADateTimeField(TDAFieldType type = TDAFieldType::ftDateTime) : TDAField(type) {}
};

class TDABytesField : public TDAField
{
public:
    explicit TDABytesField(TDAFieldType type = TDAFieldType::ftVarBytes) : TDAField(type) {}
};

// A field of the kind that serves the data type.
std::unique_ptr<TDAField> CreateDefaultField(TDAFieldType type);

// A value of this meta type is a number (integer or floating point).
bool IsNumberType(int pTypeId);
