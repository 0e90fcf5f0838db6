/*
 * Writes bytes through QSaveFile, which fills a temporary file and moves it over the target only
 * on commit; a failed open, a short write or a failed commit throws ERWError naming the file.
 */
#include "RWSafeSave.h"

#include "RWExceptions.h"

#include <QDir>
#include <QSaveFile>

void SaveFileReplacing(const QString &pFileName, const QByteArray &pData)
{
    QSaveFile file(pFileName);
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(pData) == pData.size() && file.commit();
    if (!saved)
        throw ERWError(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden. Der Ordner ist nicht "
                                      "beschreibbar oder die Datei ist schreibgeschützt; eine vorhandene Datei "
                                      "bleibt unverändert")
                           .arg(QDir::toNativeSeparators(pFileName)));
}
