/*
 * Builds the texts for the about dialog's system rows: the computer, the operating system, the
 * program file and, from a database on an ADO connection and a media player, the database,
 * provider, driver, data source and engine lines. The functions return finished strings for the
 * value labels and read their sources anew on every call.
 */
#include "KCSystemInfo.h"

#include "RWDBConnections.h"
#include "RWDBLo.h"
#include "RWGerman.h"
#include "RWMediaplayer.h"
#include "RWUtils.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

namespace {

QString PropertyText(const TDAConnection &connection, const char *name)
{
    // A property the connection does not report yields an empty string rather than an error.
    return connection.Property(QLatin1String(name)).value_or(QString()).trimmed();
}

QString JoinWithSpaces(const QStringList &parts)
{
    QString text;
    for (const QString &part : parts)
        text = JoinNonEmpty(text, part, QStringLiteral(" "));
    return text;
}

} // namespace

QString ComputerText(const QString &pClientName, const QString &pComputerName)
{
    const QString computer = pComputerName.trimmed();
    // A blank client name means the computer itself: client "pc1" on "host" gives "pc1 auf host",
    // while an empty client gives "host".
    QString client = IsBlank(pClientName) ? computer : pClientName.trimmed();
    if (SameName(client, QStringLiteral("Console")))
        client = computer;
    return SameName(client, computer) ? computer : client + QStringLiteral(" auf ") + computer;
}

QString ComputerText()
{
    return ComputerText(qEnvironmentVariable("CLIENTNAME"), QSysInfo::machineHostName());
}

QString OperatingSystemText()
{
    QString text = QSysInfo::prettyProductName() + QStringLiteral(", Kernel ") + QSysInfo::kernelVersion();
    // Only a 32-bit build on an architecture whose name contains "64", such as x86_64, gets the
    // suffix.
    if (QSysInfo::WordSize == 32 && QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")))
        text += QStringLiteral(", 64-Bit");
    return text;
}

QString ProgramFileText(const QString &pFileName)
{
    const QFileInfo info(pFileName);
    return info.fileName().toUpper() + QStringLiteral(", ") + DateTimeToStr(info.lastModified());
}

TDBInfoTexts DatabaseInfoTexts(const TDBLo *pDatabase, const TRWMediaplayerLo *pPlayer)
{
    TDBInfoTexts texts;
    // The player line is filled first, so it appears even when the database has no connected ADO
    // connection.
    if (pPlayer)
        texts.MediaPlayer = JoinWithSpaces({pPlayer->PlayerName(), pPlayer->PlayerVersion()});
    // dynamic_cast gives null for a connection of another type, which leaves every database line
    // at "-".
    const auto *ado = pDatabase ? dynamic_cast<const TDBConnectionAdo *>(pDatabase->DBConnection()) : nullptr;
    if (!ado || !ado->Connected())
        return texts;
    const TDAConnection &connection = *ado->Connection();
    texts.Database = pDatabase->DatabaseName();
    texts.Provider = PropertyText(connection, "Provider Name");
    // The provider decides the branch: a name containing MSDASQL or ODBC, in any letter case,
    // takes the ODBC lines.
    const bool odbc = texts.Provider.contains(QLatin1String("MSDASQL"), Qt::CaseInsensitive)
                      || texts.Provider.contains(QLatin1String("ODBC"), Qt::CaseInsensitive);
    if (odbc) {
        texts.Driver = JoinWithSpaces({PropertyText(connection, "DBMS Name"), PropertyText(connection, "Driver Name"),
                                       PropertyText(connection, "Driver Version")});
        texts.DataSource = QStringLiteral("ODBC");
    } else {
        // An embedded engine names its library version instead of a driver.
        texts.Driver =
            JoinWithSpaces({PropertyText(connection, "DBMS Name"), PropertyText(connection, "DBMS Version")});
        texts.DataSource = PropertyText(connection, "Data Source Name");
    }
    return texts;
}
