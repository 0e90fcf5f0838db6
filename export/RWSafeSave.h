#pragma once

#include <QByteArray>
#include <QString>

// Writes the data into a new file beside the target and puts it in the target's place
// only once it is complete, so a failure leaves an existing file as it was. Throws
// ERWError with a German message on failure.
void SaveFileReplacing(const QString &pFileName, const QByteArray &pData);
