// A .UDL file beside the program as the start reads it: its connection line, the
// connection string's entries and the ODBC entries they stand for.

#include "FuzzSupport.h"

#include "RWDAODBC.h"
#include "RWDBTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    const QString line = UDLConnectionString(FuzzInput(pData, pSize));
    SetJetPassword(line);
    const TDAConnectionString connection(line);
    // A "FileDSN" entry names a file to read; the fuzzer reads none of its choosing.
    if (!connection.Value(QStringLiteral("FileDSN")).isEmpty())
        return 0;
    if (const std::optional<TODBCEntries> entries = ODBCEntries(connection))
        ODBCConnectionText(*entries);
    return 0;
}
