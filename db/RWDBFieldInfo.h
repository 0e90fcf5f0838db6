#pragma once

// Field definitions: the declared columns of a table, from which DDL, the
// structure check and a dataset's field objects are made.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class TDAQuery;

enum TDBFieldOption : std::uint8_t {
    _fldOptRequired = 0,
    _fldOptReadOnly = 1,
    _fldOptProtected = 2,
    _fldOptHidden = 3,
    _fldOptCalc = 4,
    _fldOptDontModify = 5,
    _fldOptLinked = 6,
    _fldOptIndex = 7,
};

// A set of field options in one byte.
class TDBFieldOptionSet
{
public:
    constexpr TDBFieldOptionSet() = default;
    constexpr TDBFieldOptionSet(std::initializer_list<TDBFieldOption> options)
    {
        for (TDBFieldOption option : options)
            FBits |= Bit(option);
    }

    constexpr bool Contains(TDBFieldOption option) const { return (FBits & Bit(option)) != 0; }
    constexpr TDBFieldOptionSet With(TDBFieldOption option) const { return FromBits(FBits | Bit(option)); }
    constexpr TDBFieldOptionSet Without(TDBFieldOption option) const { return FromBits(FBits & ~Bit(option)); }
    constexpr bool operator==(const TDBFieldOptionSet &other) const = default;

private:
    static constexpr std::uint8_t Bit(TDBFieldOption option) { return std::uint8_t(1u << option); }
    static constexpr TDBFieldOptionSet FromBits(unsigned bits)
    {
        TDBFieldOptionSet set;
        set.FBits = std::uint8_t(bits);
        return set;
    }

    std::uint8_t FBits = 0;
};

// Comparison operators of filters and query clauses.
enum TOperator { opEqual, opEqualGreater, opEqualLess, opUnEqual, opLess, opGreater };

// Field type codes: the dataset layer's field kinds plus the framework's percent.
enum TDBFieldTypeCode : int {
    fcString = 1,
    fcSmallInt = 2,
    fcInteger = 3,
    fcBoolean = 5,
    fcFloat = 6,
    fcCurrency = 7,
    fcBCD = 8,
    fcDate = 9,
    fcTime = 10,
    fcDateTime = 11,
    fcVarBytes = 13,
    fcAutoInc = 14,
    fcMemo = 16,
    fcWideString = 24,
    fcWideMemo = 39,
    fcPercent = 61,
};

// One declared column.
class TDBFieldInfo
{
public:
    QString FieldName;
    int FieldType = 0;
    int FieldSize = 0;
    int FieldDecimals = 0;
    QString FieldLabel;
    int FieldDispLen = 0;
    QString FieldEditMask;
    QString FieldDispMask;
    QString FieldInitValue;
    QString FieldConstraint;
    QString FieldConstraintErrorText;
    std::optional<QStringList> FieldValueList;
    bool IsLinkField = false;
    std::optional<QStringList> CombinedSearchFields;
    // Further columns of the field's index (with _fldOptIndex), after the field.
    QStringList IndexedWith;
    QString Hint;

    TDBFieldOptionSet FieldOption() const { return FFieldOption; }
    // A calculated field is always protected as well.
    void SetFieldOption(TDBFieldOptionSet options);
    bool HasOption(TDBFieldOption option) const { return FFieldOption.Contains(option); }

    int FieldValueCount() const { return FieldValueList ? int(FieldValueList->size()) : 0; }
    // The registry's dataset field type of FieldType; 0 for an unregistered code.
    int DatasetFieldType() const;
    bool IsNumeric() const;

private:
    TDBFieldOptionSet FFieldOption;
};

// An owning, ordered list of field definitions.
class TDBFieldInfoList
{
public:
    int Count() const { return int(FItems.size()); }
    TDBFieldInfo *Items(int index) const { return FItems.at(size_t(index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    TDBFieldInfo *Add(std::unique_ptr<TDBFieldInfo> info);
    // Appends a copy of the definition, value list and search fields included.
    TDBFieldInfo *AddField(const TDBFieldInfo &info);
    void Clear() { FItems.clear(); }

    TDBFieldInfo *ItemByName(const QString &fieldName) const;
    int ItemIndexByName(const QString &fieldName) const;

    // Field objects for every definition in order (calculated ones only when
    // asked); names prefixed with pAddTableName + "_" when given and made unique.
    // False when any definition failed; the others are still created.
    bool CreateFields(TDAQuery *pDataset, bool pCreateCalcFields, const QString &pAddTableName = QString(),
                      const QString &pDisplayName = QString()) const;
    // Field objects for the named definitions (with a display width above 0 when
    // pCheckDispLen); the first failure ends the loop with false.
    bool CreateFields(TDAQuery *pDataset, const QStringList &pFieldNames, bool pCheckDispLen,
                      const QString &pDisplayName = QString()) const;

private:
    std::vector<std::unique_ptr<TDBFieldInfo>> FItems;
};

// A named predefined filter: a WHERE text, or a column compared with a value.
class TDBFilterItem
{
public:
    QString Name;
    bool Active = true;
    QString TableName;
    QString FieldName;
    QVariant Value;
    TOperator ClauseOperator = opEqual;

    QString Expression() const { return FExpression; }
    // A non-blank expression replaces the column comparison.
    void SetExpression(const QString &expression);

private:
    QString FExpression;
};

class TDBFilterList
{
public:
    int Count() const { return int(FItems.size()); }
    TDBFilterItem *Items(int index) const { return FItems.at(size_t(index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Appends a copy.
    TDBFilterItem *Add(const TDBFilterItem &item);
    TDBFilterItem *ItemByName(const QString &name) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TDBFilterItem>> FItems;
};
