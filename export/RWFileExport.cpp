/*
 * Base exporter in template-method form: each public write forwards to a virtual Do* hook, whose
 * default does nothing or returns false. The base keeps only the settings and the field counter of
 * the current line. NewLine resets that counter, and WriteDataset and WriteEntry raise it once per
 * written field.
 */
#include "RWFileExport.h"

#include "RWDAQuery.h"
#include "RWUtils.h"

TFileExportLo::TFileExportLo(QObject *AOwner) : QObject(AOwner)
{
}

void TFileExportLo::SetFilename(const QString &pFileName)
{
    if (pFileName != FFileName)
        FFileName = pFileName;
}

void TFileExportLo::NewLine()
{
    // Resetting the counter first makes the first field of the next line number 1 again.
    FCurrentFieldNo = 0;
    DoNewLine();
}

void TFileExportLo::WriteHeader(const QStringList &pValues, int pCellWidth)
{
    for (int i = 0; i < pValues.size(); ++i)
        WriteColumnHeader(pValues.at(i), i + 1, pCellWidth);
    NewLine();
}

void TFileExportLo::WriteLine(const QVariantList &pValues)
{
    for (const QVariant &value : pValues) {
        if (value.isNull())
            WriteEmpty();
        else
            WriteValue(value);
    }
    NewLine();
}

void TFileExportLo::WriteDataset(const TDAQuery &pDataset, bool pHeader, bool pVisibleOnly, const QStringList &pFields)
{
    // Fields passed by the caller replace ExportFields for this line.
    const QStringList &entries = pFields.isEmpty() ? FExportFields : pFields;
    if (!entries.isEmpty()) {
        // Fields named by the caller are written even when hidden.
        const bool skipHidden = pVisibleOnly && pFields.isEmpty();
        for (const QString &entry : entries)
            WriteEntry(pDataset, entry, pHeader, skipHidden);
    } else {
        for (int i = 0; i < pDataset.FieldCount(); ++i) {
            const TDAField *field = pDataset.Fields(i);
            if (pVisibleOnly && !field->Visible())
                continue;
            // Skipped hidden fields are not counted, so the numbers stay consecutive over the
            // written fields.
            ++FCurrentFieldNo;
            WriteField(*field, pHeader);
        }
    }
    NewLine();
}

void TFileExportLo::WriteEntry(const TDAQuery &pDataset, const QString &pEntry, bool pHeader, bool pSkipHidden)
{
    const QString entry = pEntry.trimmed();
    const TDAField *field = pDataset.FindField(entry);
    // The lookup uses the whole trimmed entry, so a skipped hidden entry is not counted. A joined
    // entry is skipped only when a field carries its exact name.
    if (field && pSkipHidden && !field->Visible())
        return;
    ++FCurrentFieldNo;
    // Example: "\"Summe\"" writes Summe, while "Name:Vorname" writes both texts (labels in the
    // header) joined by a space, leaving out names that match no field.
    if (entry.size() >= 2 && entry.startsWith(u'"') && entry.endsWith(u'"')) {
        const QString literal = entry.mid(1, entry.size() - 2);
        if (pHeader)
            WriteColumnHeader(literal, FCurrentFieldNo, 0);
        else
            WriteText(literal);
        return;
    }
    const QStringList names = entry.split(u':');
    if (names.size() == 1) {
        if (field)
            WriteField(*field, pHeader);
        else
            WriteEmpty();
        return;
    }
    QString joined;
    for (const QString &name : names)
        if (const TDAField *part = pDataset.FindField(name.trimmed()))
            joined = JoinNonEmpty(joined, pHeader ? part->DisplayLabel() : part->DisplayText(), QStringLiteral(" "));
    if (pHeader)
        WriteColumnHeader(joined, FCurrentFieldNo, 0);
    else if (IsBlank(joined))
        WriteEmpty();
    else
        WriteText(joined);
}
