// How a dataset reads its rows: all at once, or from a statement kept open while
// the engine allows it, as far as a reader needs them.
#include "RWDAQuery.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimerEvent>

#include <algorithm>
#include <limits>

void TDAQuery::ReadRows()
{
    if (!FConnection || !FConnection->Connected())
        throw EDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank"));
    if (FSQL.trimmed().isEmpty())
        throw EProgrammingError(QStringLiteral("Die Abfrage hat keine SQL-Anweisung"));
    ReleaseCursor();
    auto query = std::make_unique<QSqlQuery>(FConnection->Database());
    query->setForwardOnly(true);
    PrepareOrThrow(*query, FSQL);
    BindParams(*query);
    ExecOrThrow(*query);

    const QSqlRecord record = query->record();
    const bool createFields = FFields.empty();
    if (createFields)
        CreateDefaultFields(record);
    try {
        BindColumns(record);
    } catch (...) {
        if (createFields)
            RemoveDefaultFields();
        throw;
    }

    FColumnCount = record.count();
    FRows.clear();
    FCalcValues.assign(FFields.size(), QVariant());
    FCursor = std::move(query);
    FCountedRows = -1;
    if (FReadOnDemand && FConnection->ReadsRowsOnDemand()) {
        FConnection->AddOpenCursor(this);
        FIdleReading.start(0, this);
        ReadRowsUpTo(1); // whether the dataset is empty
    } else {
        ReadAllRows();
    }
}

void TDAQuery::BindParams(QSqlQuery &query) const
{
    for (const TDAParam &param : FParams) {
        const TDAField *masterField = FMaster && FMaster->Active() ? FMaster->FindField(param.Name) : nullptr;
        const QVariant value = masterField ? masterField->Value() : param.Value;
        query.bindValue(QLatin1Char(':') + param.Name, FConnection->StoredValue(TDAFieldType::ftUnknown, value));
    }
}

bool TDAQuery::ReadRowsUpTo(size_t count) const
{
    while (FCursor && FRows.size() < count) {
        if ((FMaxRecords > 0 && FRows.size() >= size_t(FMaxRecords)) || !FCursor->next()) {
            ReleaseCursor();
            break;
        }
        TRow row(static_cast<size_t>(FColumnCount));
        for (int i = 0; i < FColumnCount; ++i)
            row[size_t(i)] = FCursor->value(i);
        FRows.push_back(std::move(row));
    }
    return FRows.size() >= count;
}

void TDAQuery::ReadAllRows() const
{
    ReadRowsUpTo(std::numeric_limits<size_t>::max());
}

void TDAQuery::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FIdleReading.timerId())
        return QObject::timerEvent(event);
    constexpr size_t Portion = 500; // a few milliseconds: the window stays responsive
    ReadRowsUpTo(FRows.size() + Portion);
}

void TDAQuery::ReleaseCursor() const
{
    if (!FCursor)
        return;
    FIdleReading.stop();
    FCursor.reset();
    FCountedRows = -1;
    FConnection->RemoveOpenCursor(this);
}

int TDAQuery::RecordCount() const
{
    if (FCursor && FCountedRows < 0)
        FCountedRows = CountRows();
    return FCursor ? FCountedRows : int(FRows.size());
}

// Counted while the statement is open on the same connection, so both see the
// same rows. A statement that cannot be counted this way is read to its end.
int TDAQuery::CountRows() const
{
    QSqlQuery count(FConnection->Database());
    count.setForwardOnly(true);
    if (count.prepare(CountStatement(FSQL))) {
        BindParams(count);
        if (count.exec() && count.next()) {
            const qlonglong rows = count.value(0).toLongLong();
            const qlonglong limit = FMaxRecords > 0 ? FMaxRecords : std::numeric_limits<int>::max();
            return int(std::max<qlonglong>(qlonglong(FRows.size()), std::min(rows, limit)));
        }
    }
    ReadAllRows();
    return int(FRows.size());
}
