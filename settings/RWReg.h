#pragma once

#include "RWIniFile.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <optional>

// The application's key in the user's settings. A registry path such as
// "\Software\VANDOLT\kickclock" names the settings of organisation "VANDOLT" and
// application "kickclock"; a section such as "Settings\kickclock\6001" is the group
// "Settings/kickclock/6001" below it, and a blank section is the key itself.
// Integers and Booleans are stored as integers (a Boolean as 0 or 1). Every read goes
// to the stored settings and every write is stored at once, so readers never see stale
// values, also not those of another object or another running copy.
class TWinRegistry
{
public:
    explicit TWinRegistry(const QString &pFileName);
    TWinRegistry(QSettings::Scope pScope, const QString &pFileName);
    virtual ~TWinRegistry();

    TWinRegistry(const TWinRegistry &) = delete;
    TWinRegistry &operator=(const TWinRegistry &) = delete;

    QString FileName() const { return FFileName; }

    // Each read answers the default when the section or the value is missing, or when
    // the stored text is not of the kind asked for.
    QString ReadString(const QString &pSection, const QString &pIdent, const QString &pDefault) const;
    bool ReadBool(const QString &pSection, const QString &pIdent, bool pDefault) const;
    int ReadInteger(const QString &pSection, const QString &pIdent, int pDefault) const;
    double ReadFloat(const QString &pSection, const QString &pIdent, double pDefault) const;
    double ReadCurrency(const QString &pSection, const QString &pIdent, double pDefault) const;
    QDate ReadDate(const QString &pSection, const QString &pIdent, const QDate &pDefault) const;
    QDateTime ReadDateTime(const QString &pSection, const QString &pIdent, const QDateTime &pDefault) const;
    QTime ReadTime(const QString &pSection, const QString &pIdent, const QTime &pDefault) const;
    // Empty when absent.
    QByteArray ReadBinaryData(const QString &pSection, const QString &pIdent) const;

    // A blank ident writes nothing.
    void WriteString(const QString &pSection, const QString &pIdent, const QString &pValue);
    void WriteInteger(const QString &pSection, const QString &pIdent, int pValue);
    void WriteBool(const QString &pSection, const QString &pIdent, bool pValue);
    // By the value's type: integers, Booleans, floats, dates and times, texts; values of
    // any other type write nothing.
    void WriteValue(const QString &pSection, const QString &pIdent, const QVariant &pValue);

    // The value names of a section.
    QStringList ReadSection(const QString &pSection) const;
    // The section names directly below the key.
    QStringList ReadSections() const;
    // "name=value" for every value of a section.
    QStringList ReadSectionValues(const QString &pSection) const;
    // A blank section erases nothing (it would be the whole key).
    void EraseSection(const QString &pSection);
    void DeleteKey(const QString &pSection, const QString &pIdent);

private:
    QVariant ReadRaw(const QString &pSection, const QString &pIdent) const;
    std::optional<QString> ReadText(const QString &pSection, const QString &pIdent) const;
    void WriteRaw(const QString &pSection, const QString &pIdent, const QVariant &pValue);

    QString FFileName;
    std::unique_ptr<QSettings> FBaseKey;
};

// Settings of one application in one section of its key: the window placement and
// the last search fields.
class TAppRegSettings : public TWinRegistry
{
public:
    TAppRegSettings(const QString &pFileName, const QString &pSection);

    QString Section() const { return FSection; }

    // The field last used by the record search of a table, with its full-text flag.
    // A blank database name or a table number not above 0 reads empty (leaving
    // vFulltext as it is) and writes nothing.
    QString ReadLastSearchField(const QString &pDatabaseName, int pTableID, bool &vFulltext) const;
    void WriteLastSearchField(const QString &pDatabaseName, int pTableID, const QString &pValue, bool pFulltext);

    // The executable's folder without trailing delimiter.
    QString ProgramDir() const;

private:
    QString FSection;
};

// Adds the INI file of the application, kept in the data folder as
// <program name>.INI.
class TDBApplicationSettings : public TAppRegSettings
{
public:
    // A blank file name is the application's own key, a blank section "Settings".
    TDBApplicationSettings(const QString &pFileName, const QString &pSection);

    // "\Software\VANDOLT\" + the program name.
    static QString ApplicationKeyPath();

    QString IniFileName() const { return FIniFile.FileName(); }
    // The INI section of the application's values; none here.
    virtual QString IniSection() const;
    TRWIniFile &IniFile() { return FIniFile; }
    const TRWIniFile &IniFile() const { return FIniFile; }

    QString ReadIniString(const QString &pSection, const QString &pIdent, const QString &pDefault) const;

private:
    TRWIniFile FIniFile;
};
