#pragma once

// An OLE2 compound file ("structured storage") holding one stream, built in memory.

#include <QByteArray>
#include <QString>

// Throws ERWError when the container cannot be built.
QByteArray BuildOleFile(const QString &pStreamName, const QByteArray &pStream);
