/*
 * Describes tables in code. A definition holds the column list built by typed adders, table
 * options kept as a one-byte set, join columns from other tables and a filter list made on demand.
 * TableDefClass makes the factory that gives AddTable a fresh definition for each registration,
 * and the database object then calls DefineFields and DefineFilter on it. Subclasses override
 * DefineFields to add their own columns after the base's ident and audit columns.
 */
#pragma once

// Table definitions: each table of the program declared once in code.

#include "RWDBFieldInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDAQuery;

// The values are bit positions, not masks: tblOptIdentField is bit 0 (1) and TblOptPrefixDates is
// bit 1 (2).
enum TDBTableOption : std::uint8_t { tblOptIdentField = 0, TblOptPrefixDates = 1 };

// Holds the options in one byte, so at most eight options fit.
class TDBTableOptionSet
{
public:
    constexpr TDBTableOptionSet() = default;
    // E.g. {tblOptIdentField, TblOptPrefixDates} sets bits 0 and 1, giving 3.
    constexpr TDBTableOptionSet(std::initializer_list<TDBTableOption> options)
    {
        for (TDBTableOption option : options)
            FBits |= std::uint8_t(1u << option);
    }
    constexpr bool Contains(TDBTableOption option) const { return (FBits & (1u << option)) != 0; }
    constexpr void Include(TDBTableOption option) { FBits |= std::uint8_t(1u << option); }
    // Clears only that option's bit; excluding an option that is not set changes nothing.
    constexpr void Exclude(TDBTableOption option) { FBits &= std::uint8_t(~(1u << option)); }

private:
    std::uint8_t FBits = 0;
};

// A column of another table shown with this one.
struct TLinkFieldInfo
{
    // A column of the table TableID; that table's definition builds the field when
    // JoinCreateFields runs.
    QString FieldName;
    // JoinCreateFields counts an ID it cannot find as a failure.
    int TableID = -1;
    QString DisplayName;
    // Such columns are skipped unless JoinCreateFields is asked for search fields.
    bool SearchFieldOnly = false;
};

struct TRecordSearchOptions
{
    int DetailTableID = -1;
    QStringList DetailGridSequence;
};

class TRWTableDefLo
{
public:
    // Virtual, so a definition held through a base-class pointer also destroys its subclass.
    virtual ~TRWTableDefLo() = default;

    // When non-blank, it overrides the name given to AddTable.
    QString PublicName;
    TDBFieldInfoList &FieldInfoList() { return FFieldInfoList; }
    const TDBFieldInfoList &FieldInfoList() const { return FFieldInfoList; }

    // Each adder appends one definition and returns it; a blank label becomes the
    // field name.
    TDBFieldInfo *AddField(const QString &pFieldName, int pFieldType, int pFieldSize, int pFieldDecimals,
                           TDBFieldOptionSet pFieldOption = {}, const QString &pFieldEditMask = QString(),
                           const QString &pFieldDispMask = QString(), const QString &pFieldLabel = QString(),
                           int pFieldDispLen = 0);
    TDBFieldInfo *AddStrField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption = {},
                              const QString &pFieldEditMask = QString(), const QString &pFieldLabel = QString(),
                              int pFieldDispLen = 0);
    TDBFieldInfo *AddStrField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption,
                              const QStringList &pFieldValues, const QString &pFieldLabel = QString(),
                              int pFieldDispLen = 0);
    // A small integer up to size 5, an integer above.
    TDBFieldInfo *AddIntField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption = {},
                              const QString &pFieldLabel = QString(), int pFieldDispLen = 0);
    // pFieldPrec is stored as the field's decimals.
    TDBFieldInfo *AddFloatField(const QString &pFieldName, int pFieldSize, int pFieldPrec,
                                TDBFieldOptionSet pFieldOption = {}, const QString &pFieldLabel = QString(),
                                int pFieldDispLen = 0);
    TDBFieldInfo *AddCurrencyField(const QString &pFieldName, int pFieldSize, TDBFieldOptionSet pFieldOption = {},
                                   const QString &pFieldLabel = QString(), int pFieldDispLen = 0);
    TDBFieldInfo *AddCurrencyField(const QString &pFieldName, int pFieldSize, int pFieldDecimals,
                                   TDBFieldOptionSet pFieldOption, const QString &pFieldLabel = QString(),
                                   int pFieldDispLen = 0);
    // The size is fixed at 3 with 2 decimals.
    TDBFieldInfo *AddPercentField(const QString &pFieldName, TDBFieldOptionSet pFieldOption = {},
                                  const QString &pFieldLabel = QString(), int pFieldDispLen = 0);
    TDBFieldInfo *AddBooleanField(const QString &pFieldName, const QString &pFieldLabel = QString(),
                                  TDBFieldOptionSet pFieldOption = {}, int pFieldDispLen = 0);
    TDBFieldInfo *AddDateField(const QString &pFieldName, TDBFieldOptionSet pFieldOption = {},
                               const QString &pFieldLabel = QString(), int pFieldDispLen = 0);
    TDBFieldInfo *AddTimeField(const QString &pFieldName, TDBFieldOptionSet pFieldOption = {},
                               const QString &pFieldLabel = QString(), int pFieldDispLen = 0);
    TDBFieldInfo *AddMemoField(const QString &pFieldName, const QString &pFieldLabel = QString(),
                               int pFieldDispLen = 0);
    TDBFieldInfo *AddFileNameField(const QString &pFieldName, const QString &pFieldLabel = QString());
    TDBFieldInfo *AddImageNameField(const QString &pFieldName, TDBFieldOptionSet pFieldOption = {},
                                    const QString &pFieldLabel = QString());

private:
    // The adders fill it in call order, which is the column order TableCreate passes on.
    TDBFieldInfoList FFieldInfoList;
};

class TRWTableDef : public TRWTableDefLo
{
public:
    TRWTableDef();

    // A blank name becomes "ID" once DefineFields runs. AddLink uses it as the master column, and
    // TableCreate as the ident column.
    QString IdentFieldName;
    // Both options are on by default; a subclass can Exclude either one before DefineFields runs.
    TDBTableOptionSet Options{tblOptIdentField, TblOptPrefixDates};
    QString DefaultSortFieldName;
    QString ImageDir;
    // Type and size of link columns, and of detail columns linked to an auto-increment master.
    int LinkFieldType = fcFloat;
    int LinkFieldSize = 10;
    // JoinCreateFields reads it: each entry adds one column of another table to this table's
    // dataset.
    QList<TLinkFieldInfo> LinkFieldInfoList;
    TRecordSearchOptions RecordSearchOptions;

    // Created on first use.
    TDBFilterList &FilterList();

    // The base appends the ident column and the four audit columns; a table's own
    // DefineFields calls it first and stops on false.
    virtual bool DefineFields();
    // AddTable calls it right after the fields are defined; the base defines no filters.
    virtual bool DefineFilter() { return true; }
    // A column holding the ID of another table's record; always indexed.
    virtual TDBFieldInfo *AddLinkField(const QString &pFieldName, TDBFieldOptionSet pFieldOption = {},
                                       const QString &pFieldLabel = QString(), int pFieldDispLen = 0,
                                       const QString &pHint = QString());
    TDBFieldInfo *GetFieldInfo(const QString &pFieldName) const;

    virtual void OnCalcFields(TDAQuery &) {}
    virtual void OnNewRecord(TDAQuery &) {}

private:
    // Null until FilterList is first called.
    std::unique_ptr<TDBFilterList> FFilterList;
};

// How the database object makes a table's definition.
using TRWTableDefClass = std::function<std::unique_ptr<TRWTableDef>()>;

// Each call of the returned factory makes a new TTableDef. AddTable calls the factory once per
// registration, so no two registrations share a definition.
template <class TTableDef>
TRWTableDefClass TableDefClass()
{
    return [] { return std::make_unique<TTableDef>(); };
}
