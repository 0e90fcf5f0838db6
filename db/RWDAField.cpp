/*
 * Converts values between what a dataset stores and what a field of a given TDAFieldType holds,
 * and implements field value access on top of the owning TDAQuery. ToFieldValue normalizes in both
 * directions: Value runs it over what the dataset reports through FieldValue, and SetValue runs it
 * before passing the value to SetFieldValue, so reads and writes see the same forms. Text input is
 * parsed leniently: ISO or day.month.year dates, and numbers in the C locale and then the current
 * locale. AsString and DisplayText turn values back into text, and CreateDefaultField picks the
 * field class for a type.
 */
#include "RWDAField.h"

#include "RWDAQuery.h"

#include <QLocale>

namespace {

QDate ParseDate(const QString &text)
{
    // ISO is tried first on the first ten characters, so "yyyy-MM-dd HH:mm:ss" and
    // "yyyy-MM-ddTHH:mm" both yield the date. When that fails, the first blank-separated word is
    // read as day.month.year, with one- or two-digit day and month.
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text.trimmed().section(QLatin1Char(' '), 0, 0), QStringLiteral("d.M.yyyy"));
    return date;
}

// The time behind a date in "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss" or
// "dd.MM.yyyy HH:mm"; a bare time text as it is.
QString TimePart(const QString &text)
{
    const qsizetype blank = text.lastIndexOf(' ');
    if (blank >= 0)
        return text.mid(blank + 1);
    // Index 10 is where the 'T' follows a ten-character ISO date.
    if (text.size() > 10 && text.at(10) == 'T')
        return text.mid(11);
    return text;
}

QTime ParseTime(const QString &text)
{
    const QString timePart = TimePart(text.trimmed());
    // When ISO fails, the "H:mm" fallback also takes a one-digit hour such as "8:05".
    QTime time = QTime::fromString(timePart, Qt::ISODate);
    if (!time.isValid())
        time = QTime::fromString(timePart, QStringLiteral("H:mm"));
    return time;
}

QDateTime ParseDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDate date = ParseDate(trimmed);
    if (!date.isValid())
        return QDateTime();
    // If TimePart returns the whole trimmed text, there is no time portion, so a bare date becomes
    // midnight instead of being parsed as a time. An unreadable time also falls back to midnight
    // instead of invalidating the date.
    const QTime time = TimePart(trimmed) == trimmed ? QTime(0, 0) : ParseTime(trimmed);
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

QDateTime ToDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone is placed on the fixed day 1899-12-30, so the ftTime branch of ToFieldValue
        // can take the time back out unchanged.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    default:
        // Every other type, text included, goes through ParseDateTime. An unreadable text gives an
        // invalid QDateTime, which the callers turn into null.
        return ParseDateTime(value.toString());
    }
}

[[noreturn]] void ThrowInvalidValue(const QVariant &value, const QString &fieldName)
{
    throw EDatabaseError(
        QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'").arg(value.toString(), fieldName));
}

QVariant ToNumber(TDAFieldType type, const QVariant &value, const QString &fieldName)
{
    bool ok = false;
    QVariant number;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // The C locale is tried first, e.g. "1234.5", then the current locale, e.g. "1234,5" under
        // a German locale. ok ends up holding the second attempt's result, so a text that neither
        // locale accepts throws.
        const double d = QLocale::c().toDouble(text, &ok);
        number = ok ? QVariant(d) : QVariant(QLocale().toDouble(text, &ok));
    } else {
        number = value;
        // A non-text value passes if QVariant can convert it to double.
        ok = value.canConvert<double>();
    }
    if (!ok)
        ThrowInvalidValue(value, fieldName);
    // Integer kinds other than ftLargeint are narrowed to int through qlonglong.
    switch (type) {
    case TDAFieldType::ftLargeint:
        return number.toLongLong();
    case TDAFieldType::ftFloat:
    case TDAFieldType::ftCurrency:
    case TDAFieldType::ftBCD:
        return number.toDouble();
    default:
        return int(number.toLongLong());
    }
}

bool ToBool(const QVariant &value)
{
    // Text is true unless it is empty, "0" or "false" in any case. So " False " gives false, and
    // "no" or "1" give true.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return !(text.isEmpty() || text == QLatin1String("0")
                 || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    return value.toBool();
}

} // namespace

bool IsTextFieldType(TDAFieldType type)
{
    return type == TDAFieldType::ftString || type == TDAFieldType::ftWideString;
}

bool IsMemoFieldType(TDAFieldType type)
{
    return type == TDAFieldType::ftMemo || type == TDAFieldType::ftWideMemo;
}

QVariant ToFieldValue(TDAFieldType type, const QVariant &value, const QString &fieldName)
{
    // Null passes through for every type before any parsing, so a null value never throws.
    if (value.isNull())
        return QVariant();
    switch (type) {
    case TDAFieldType::ftSmallint:
    case TDAFieldType::ftInteger:
    case TDAFieldType::ftWord:
    case TDAFieldType::ftAutoInc:
    case TDAFieldType::ftLargeint:
    case TDAFieldType::ftFloat:
    case TDAFieldType::ftCurrency:
    case TDAFieldType::ftBCD:
        // For numeric fields a blank text means null, not an error.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        return ToNumber(type, value, fieldName);
    case TDAFieldType::ftBoolean:
        return ToBool(value);
    case TDAFieldType::ftDate: {
        const QDateTime dateTime = ToDateTime(value);
        return dateTime.isValid() ? QVariant(dateTime.date()) : QVariant();
    }
    case TDAFieldType::ftTime: {
        const QTime time =
            value.typeId() == QMetaType::QString ? ParseTime(value.toString()) : ToDateTime(value).time();
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case TDAFieldType::ftDateTime: {
        const QDateTime dateTime = ToDateTime(value);
        return dateTime.isValid() ? QVariant(dateTime) : QVariant();
    }
    case TDAFieldType::ftBytes:
    case TDAFieldType::ftVarBytes:
    case TDAFieldType::ftBlob:
        return value.toByteArray();
    default:
        // Every type not listed above, text and memo included, becomes QString.
        return value.toString();
    }
}

TDAField::TDAField(TDAFieldType dataType) : FDataType(dataType)
{
}

TDAField::~TDAField() = default;

QVariant TDAField::Value() const
{
    // Without a dataset the field reads as null. Otherwise the raw value is normalized on every
    // read, so unreadable stored numbers surface here as EDatabaseError.
    return FDataset ? ToFieldValue(FDataType, FDataset->FieldValue(this), FFieldName) : QVariant();
}

void TDAField::SetValue(const QVariant &value)
{
    if (!FDataset)
        throw EProgrammingError(QStringLiteral("Feld '%1' gehört zu keiner Datenmenge").arg(FFieldName));
    // The value is converted before the dataset sees it, so a rejected value throws before the
    // edit buffer changes.
    FDataset->SetFieldValue(this, ToFieldValue(FDataType, value, FFieldName));
}

QString TDAField::AsString() const
{
    const QVariant value = Value();
    switch (value.typeId()) {
    case QMetaType::QDate:
        // Dates, times and date-times use fixed day.month.year and 24-hour patterns rather than
        // the locale. Booleans show as True/False.
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QDateTime TDAField::AsDateTime() const
{
    const QVariant value = Value();
    // Null stays an invalid QDateTime. A date gives midnight, and a time alone lands on
    // ToDateTime's base day.
    return value.isNull() ? QDateTime() : ToDateTime(value);
}

QString TDAField::DisplayText() const
{
    return AsString();
}

void TDAField::Changed()
{
    if (!FDataset)
        return;
    // The dataset's callback receives this field; after that the links are told that the current
    // row changed.
    if (FDataset->OnDataChange)
        FDataset->OnDataChange(*FDataset, this);
    FDataset->NotifyLinks(TDALinkEvent::RowChanged, FDataset->CurrentRow());
}

QString TDAFloatField::DisplayText() const
{
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    const QString format = DisplayFormat();
    if (format.isEmpty())
        return QLocale().toString(value.toDouble(), 'g', 15);
    // The decimals are all characters after the first '.': "#,##0.00" (size 8, '.' at 5) gives
    // 8-5-1 = 2, and "0" gives 0. A ',' anywhere in the format keeps group separators; otherwise
    // they are suppressed.
    const qsizetype point = format.indexOf('.');
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    QLocale locale;
    if (!format.contains(','))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value.toDouble(), 'f', decimals);
}

std::unique_ptr<TDAField> CreateDefaultField(TDAFieldType type)
{
    switch (type) {
    case TDAFieldType::ftString:
    case TDAFieldType::ftWideString:
        return std::make_unique<TDAStringField>(type);
    case TDAFieldType::ftMemo:
    case TDAFieldType::ftWideMemo:
        return std::make_unique<TDAMemoField>(type);
    case TDAFieldType::ftSmallint:
    case TDAFieldType::ftInteger:
    case TDAFieldType::ftWord:
    case TDAFieldType::ftAutoInc:
    case TDAFieldType::ftLargeint:
        return std::make_unique<TDAIntegerField>(type);
    case TDAFieldType::ftBoolean:
        return std::make_unique<TDABooleanField>();
    case TDAFieldType::ftFloat:
    case TDAFieldType::ftCurrency:
    case TDAFieldType::ftBCD:
        return std::make_unique<TDAFloatField>(type);
    case TDAFieldType::ftDate:
    case TDAFieldType::ftTime:
    case TDAFieldType::ftDateTime:
        return std::make_unique<TDADateTimeField>(type);
    case TDAFieldType::ftBytes:
    case TDAFieldType::ftVarBytes:
    case TDAFieldType::ftBlob:
        return std::make_unique<TDABytesField>(type);
    default:
        // Types not listed above get the plain base field.
        return std::make_unique<TDAField>(type);
    }
}

bool IsNumberType(int pTypeId)
{
    switch (pTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
