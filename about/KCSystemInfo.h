#pragma once

// The lines of the about dialog's system block.

#include <QString>

class TDBLo;
class TRWMediaplayerLo;

// Over a remote session "<client> auf <computer>"; on the console (no client name,
// or "Console") the computer's name alone.
QString ComputerText(const QString &pClientName, const QString &pComputerName);
// From the environment variable CLIENTNAME and the host name.
QString ComputerText();

// The system's name and kernel version; ", 64-Bit" for a 32-bit program on a 64-bit kernel.
QString OperatingSystemText();

// The file's name in upper case, ", " and its modification date and time.
QString ProgramFileText(const QString &pFileName);

struct TDBInfoTexts
{
    QString Database = QStringLiteral("-");
    QString Provider = QStringLiteral("-");
    QString Driver = QStringLiteral("-");
    QString DataSource = QStringLiteral("-");
    QString MediaPlayer = QStringLiteral("-");
};

// The database lines from a connected database object; the engine's name and version
// from the player. What is missing stays "-".
TDBInfoTexts DatabaseInfoTexts(const TDBLo *pDatabase, const TRWMediaplayerLo *pPlayer);
