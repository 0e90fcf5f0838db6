#pragma once

// The interface is German whatever the system's locale: Qt's own texts, and the
// dates and numbers shown to the user.

#include <QLocale>
#include <QString>

class QDate;
class QDateTime;
class QTranslator;

const QLocale &GermanLocale();
// "14.09.2025", as the user reads and types a date.
QString DateToStr(const QDate &pDate);
// "14.09.2025 13:05".
QString DateTimeToStr(const QDateTime &pDateTime);

// Makes German the default locale and installs Qt's German translation (qtbase_de from
// Qt's translations folder) into the running application, once. Answers the installed
// translator, owned by the application; nullptr when the translation cannot be loaded.
QTranslator *InstallGermanLanguage();
