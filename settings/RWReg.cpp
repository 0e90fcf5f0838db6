/*
 * Stores settings through QSettings in the platform's native format. The base key path is split
 * into organisation and application, and sections become groups, with backslashes read as slashes.
 * Every read syncs first, and every write or removal syncs afterwards, so values move at once
 * between objects and running copies. TAppRegSettings adds a per-database, per-table memory of the
 * last search field under its own section. TDBApplicationSettings combines that store with the
 * program's INI file in DataDir.
 */
#include "RWReg.h"

#include "RWExceptions.h"
#include "RWProgram.h"
#include "RWSettingText.h"
#include "RWUtils.h"

#include <QCoreApplication>
#include <cmath>

namespace {

const QString SettingsSection = "Settings";

// "\Software\VANDOLT\kickclock" -> organisation "VANDOLT", application "kickclock".
std::unique_ptr<QSettings> OpenBaseKey(QSettings::Scope scope, const QString &fileName)
{
    // A single part, as in "\kickclock", becomes the organisation with an empty application name.
    // An empty or slash-only path throws.
    const QStringList parts = QString(fileName).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        throw EProgrammingError("Kein Registrierungsschlüssel für die Einstellungen angegeben");
    const QString organization = parts.size() >= 2 ? parts[parts.size() - 2] : parts.last();
    const QString application = parts.size() >= 2 ? parts.last() : QString();
    return std::make_unique<QSettings>(QSettings::NativeFormat, scope, organization, application);
}

QString GroupPath(const QString &section)
{
    // "\Settings\\DB\" becomes "Settings/DB". A blank section becomes empty, meaning the top
    // level.
    return section.trimmed().replace('\\', '/').split('/', Qt::SkipEmptyParts).join('/');
}

QString KeyPath(const QString &section, const QString &ident)
{
    const QString group = GroupPath(section);
    return group.isEmpty() ? ident : group + '/' + ident;
}

// Lists the children of a group and leaves the settings at their top level again.
template <typename TList>
QStringList ListGroup(QSettings &settings, const QString &section, TList list)
{
    settings.sync();
    const QString group = GroupPath(section);
    if (!group.isEmpty())
        settings.beginGroup(group);
    // Calls the member passed in, either childKeys or childGroups, on the current group.
    const QStringList names = (settings.*list)();
    if (!group.isEmpty())
        settings.endGroup();
    return names;
}

QString FloatText(double value)
{
    // Writes the shortest text that reads back as the same double, so 0.1 is stored as "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool IsIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- TWinRegistry ---------------------------------------------------------------

TWinRegistry::TWinRegistry(const QString &pFileName) : TWinRegistry(QSettings::UserScope, pFileName)
{
}

TWinRegistry::TWinRegistry(QSettings::Scope pScope, const QString &pFileName)
    : FFileName(pFileName), FBaseKey(OpenBaseKey(pScope, pFileName))
{
}

TWinRegistry::~TWinRegistry() = default;

QVariant TWinRegistry::ReadRaw(const QString &pSection, const QString &pIdent) const
{
    // A blank key gives an invalid value, which ReadText turns into nothing, so every typed reader
    // answers its default.
    if (IsBlank(pIdent))
        return {};
    // Picks up what another running copy has stored meanwhile.
    FBaseKey->sync();
    return FBaseKey->value(KeyPath(pSection, pIdent.trimmed()));
}

std::optional<QString> TWinRegistry::ReadText(const QString &pSection, const QString &pIdent) const
{
    const QVariant value = ReadRaw(pSection, pIdent);
    if (!value.isValid())
        return std::nullopt;
    // An unquoted text with commas, edited by hand, comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(", ");
    // Numbers stored natively come back as their digits, which ReadInteger and ReadFloat then
    // convert.
    return value.toString();
}

QString TWinRegistry::ReadString(const QString &pSection, const QString &pIdent, const QString &pDefault) const
{
    return ReadText(pSection, pIdent).value_or(pDefault);
}

bool TWinRegistry::ReadBool(const QString &pSection, const QString &pIdent, bool pDefault) const
{
    return BoolFromSettingText(ReadString(pSection, pIdent, QString())).value_or(pDefault);
}

int TWinRegistry::ReadInteger(const QString &pSection, const QString &pIdent, int pDefault) const
{
    return IntFromSettingText(ReadString(pSection, pIdent, QString())).value_or(pDefault);
}

double TWinRegistry::ReadFloat(const QString &pSection, const QString &pIdent, double pDefault) const
{
    bool ok = false;
    const double value = ReadString(pSection, pIdent, QString()).trimmed().toDouble(&ok);
    return ok ? value : pDefault;
}

double TWinRegistry::ReadCurrency(const QString &pSection, const QString &pIdent, double pDefault) const
{
    // Currency amounts carry four decimals.
    return std::round(ReadFloat(pSection, pIdent, pDefault) * 10000.0) / 10000.0;
}

QDate TWinRegistry::ReadDate(const QString &pSection, const QString &pIdent, const QDate &pDefault) const
{
    const QDateTime value = ReadDateTime(pSection, pIdent, QDateTime());
    return value.isValid() ? value.date() : pDefault;
}

QDateTime TWinRegistry::ReadDateTime(const QString &pSection, const QString &pIdent, const QDateTime &pDefault) const
{
    const QString text = ReadString(pSection, pIdent, QString()).trimmed();
    // A full date-time is tried first, then a date alone, which becomes midnight of that day.
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return dateTime;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? date.startOfDay() : pDefault;
}

QTime TWinRegistry::ReadTime(const QString &pSection, const QString &pIdent, const QTime &pDefault) const
{
    const QString text = ReadString(pSection, pIdent, QString()).trimmed();
    // A time alone is tried first, then the time part of a full date-time.
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid())
        return time;
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    return dateTime.isValid() ? dateTime.time() : pDefault;
}

QByteArray TWinRegistry::ReadBinaryData(const QString &pSection, const QString &pIdent) const
{
    return ReadRaw(pSection, pIdent).toByteArray();
}

void TWinRegistry::WriteRaw(const QString &pSection, const QString &pIdent, const QVariant &pValue)
{
    if (IsBlank(pIdent))
        return;
    FBaseKey->setValue(KeyPath(pSection, pIdent.trimmed()), pValue);
    FBaseKey->sync();
}

void TWinRegistry::WriteString(const QString &pSection, const QString &pIdent, const QString &pValue)
{
    WriteRaw(pSection, pIdent, pValue);
}

void TWinRegistry::WriteInteger(const QString &pSection, const QString &pIdent, int pValue)
{
    WriteRaw(pSection, pIdent, pValue);
}

void TWinRegistry::WriteBool(const QString &pSection, const QString &pIdent, bool pValue)
{
    // Booleans are stored as 1 and 0, the same as in the INI file.
    WriteRaw(pSection, pIdent, pValue ? 1 : 0);
}

void TWinRegistry::WriteValue(const QString &pSection, const QString &pIdent, const QVariant &pValue)
{
    const int type = pValue.typeId();
    // Each branch writes a form that the matching reader parses back. A value of any type not
    // listed here stores nothing.
    if (IsIntegerType(type))
        WriteRaw(pSection, pIdent, pValue.toLongLong());
    else if (type == QMetaType::Bool)
        WriteBool(pSection, pIdent, pValue.toBool());
    else if (type == QMetaType::Double || type == QMetaType::Float)
        WriteRaw(pSection, pIdent, FloatText(pValue.toDouble()));
    else if (type == QMetaType::QDate)
        WriteRaw(pSection, pIdent, pValue.toDate().toString(Qt::ISODate));
    else if (type == QMetaType::QDateTime)
        WriteRaw(pSection, pIdent, pValue.toDateTime().toString(Qt::ISODateWithMs));
    else if (type == QMetaType::QTime)
        WriteRaw(pSection, pIdent, pValue.toTime().toString(Qt::ISODateWithMs));
    else if (type == QMetaType::QString)
        WriteString(pSection, pIdent, pValue.toString());
}

QStringList TWinRegistry::ReadSection(const QString &pSection) const
{
    return ListGroup(*FBaseKey, pSection, &QSettings::childKeys);
}

QStringList TWinRegistry::ReadSections() const
{
    return ListGroup(*FBaseKey, QString(), &QSettings::childGroups);
}

QStringList TWinRegistry::ReadSectionValues(const QString &pSection) const
{
    QStringList pairs;
    for (const QString &name : ReadSection(pSection))
        pairs << name + '=' + ReadString(pSection, name, QString());
    return pairs;
}

void TWinRegistry::EraseSection(const QString &pSection)
{
    const QString group = GroupPath(pSection);
    // A blank section returns early, so the whole top level is never erased.
    if (group.isEmpty())
        return;
    FBaseKey->remove(group);
    FBaseKey->sync();
}

void TWinRegistry::DeleteKey(const QString &pSection, const QString &pIdent)
{
    if (IsBlank(pIdent))
        return;
    FBaseKey->remove(KeyPath(pSection, pIdent.trimmed()));
    FBaseKey->sync();
}

// --- TAppRegSettings ------------------------------------------------------------

TAppRegSettings::TAppRegSettings(const QString &pFileName, const QString &pSection)
    : TWinRegistry(pFileName), FSection(pSection)
{
}

namespace {

QString SearchFieldSection(const QString &section, const QString &databaseName, int tableID)
{
    // The section name uses backslashes, which GroupPath turns into nested groups such as
    // Settings/DB/3.
    return section + '\\' + databaseName + '\\' + QString::number(tableID);
}

bool HasSearchFieldSection(const QString &databaseName, int tableID)
{
    return !IsBlank(databaseName) && tableID > 0;
}

} // namespace

QString TAppRegSettings::ReadLastSearchField(const QString &pDatabaseName, int pTableID, bool &vFulltext) const
{
    // On an invalid database name or table id, the answer is empty and vFulltext is left as the
    // caller set it.
    if (!HasSearchFieldSection(pDatabaseName, pTableID))
        return {};
    const QString section = SearchFieldSection(FSection, pDatabaseName, pTableID);
    vFulltext = ReadBool(section, "Fulltext", false);
    return ReadString(section, "LastSearchField", QString());
}

void TAppRegSettings::WriteLastSearchField(const QString &pDatabaseName, int pTableID, const QString &pValue,
                                           bool pFulltext)
{
    if (!HasSearchFieldSection(pDatabaseName, pTableID))
        return;
    const QString section = SearchFieldSection(FSection, pDatabaseName, pTableID);
    WriteString(section, "LastSearchField", pValue);
    WriteBool(section, "Fulltext", pFulltext);
}

QString TAppRegSettings::ProgramDir() const
{
    // The "::" calls the free function, not this member, which would otherwise call itself.
    return ::ProgramDir();
}

// --- TDBApplicationSettings -----------------------------------------------------

namespace {

QString ProgramIniFileName()
{
    // The INI file lies in DataDir and is named after the program, with ".INI" in capitals.
    return DataDir() + '/' + ProgramName() + ".INI";
}

} // namespace

// A blank key path falls back to ApplicationKeyPath, and a blank section to "Settings".
TDBApplicationSettings::TDBApplicationSettings(const QString &pFileName, const QString &pSection)
    : TAppRegSettings(IsBlank(pFileName) ? ApplicationKeyPath() : pFileName,
                      IsBlank(pSection) ? SettingsSection : pSection),
      FIniFile(ProgramIniFileName())
{
}

QString TDBApplicationSettings::ApplicationKeyPath()
{
    return "\\Software\\VANDOLT\\" + ProgramName();
}

QString TDBApplicationSettings::IniSection() const
{
    // The base answers an empty section name. TKCSettings overrides this.
    return QString();
}

QString TDBApplicationSettings::ReadIniString(const QString &pSection, const QString &pIdent,
                                              const QString &pDefault) const
{
    // The section is passed on as given, and every call reads the file anew.
    return FIniFile.ReadString(pSection, pIdent, pDefault);
}
