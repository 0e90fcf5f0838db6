/*
 * Fixes the German locale once and formats dates through it. InstallGermanLanguage also makes that
 * locale the process default and adds Qt's German translation as a child of the application, where
 * later calls find it again by object name.
 */
#include "RWGerman.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString TimeFormat = QStringLiteral("HH:mm");
const char *const TranslatorName = "qtbase_de";

} // namespace

const QLocale &GermanLocale()
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german;
}

QString DateToStr(const QDate &pDate)
{
    // The locale's short format has a two-digit year.
    return GermanLocale().toString(pDate, DateFormat);
}

QString DateTimeToStr(const QDateTime &pDateTime)
{
    return GermanLocale().toString(pDateTime, DateFormat + u' ' + TimeFormat);
}

QTranslator *InstallGermanLanguage()
{
    QLocale::setDefault(GermanLocale());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // Only direct children with this name count, so a second call answers the first translator
    // instead of installing another.
    if (auto *installed = app->findChild<QTranslator *>(QLatin1String(TranslatorName), Qt::FindDirectChildrenOnly))
        return installed;
    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(QLatin1String(TranslatorName));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On failure the unique_ptr deletes the unused translator, while the default locale set above
    // stays in force.
    if (!translator->load(GermanLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("Qt's German translation (qtbase_de) was not found in %s", qPrintable(folder));
        return nullptr;
    }
    translator->setParent(app);
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}
