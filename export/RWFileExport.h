#pragma once

// The abstract exporter of tabular data to a file: a target is opened, cells are
// written left to right and line by line, and closing writes the file.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDAField;
class TDAQuery;

class TFileExportLo : public QObject
{
public:
    explicit TFileExportLo(QObject *AOwner = nullptr);

    QString Filename() const { return FFileName; }
    void SetFilename(const QString &pFileName);
    // Extension without dot.
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString &pExt) { FDefaultExt = pExt; }
    // Filter of the save dialog, entries separated by ";;".
    QString FileFilter() const { return FFileFilter; }
    void SetFileFilter(const QString &pFilter) { FFileFilter = pFilter; }
    QString ProgressCaption() const { return FProgressCaption; }
    void SetProgressCaption(const QString &pCaption) { FProgressCaption = pCaption; }
    // 1-based number of the field being written in the current line.
    int CurrentFieldNo() const { return FCurrentFieldNo; }
    // Field entries of a dataset line (see WriteDataset); empty for all fields.
    QStringList &ExportFields() { return FExportFields; }

    bool IsOpen() const { return DoIsOpen(); }
    bool Open() { return DoOpen(); }
    // Writes the file; true when nothing was open.
    bool Close() { return DoClose(); }
    void NewLine();
    void WriteEmpty() { DoWriteEmpty(); }
    void WriteText(const QString &pText) { DoWriteText(pText); }
    void WriteValue(const QVariant &pValue) { DoWriteValue(pValue); }
    void WriteField(const TDAField &pField, bool pHeader) { DoWriteField(pField, pHeader); }
    // pWidth in 1/256 of a character, 0 keeps the width; pColumnNo is informational.
    bool WriteColumnHeader(const QString &pValue, int pColumnNo, int pWidth)
    {
        return DoWriteColumnHeader(pValue, pColumnNo, pWidth);
    }

    // One header or value line, ended with NewLine.
    void WriteHeader(const QStringList &pValues, int pCellWidth);
    void WriteLine(const QVariantList &pValues);
    // One line of the dataset's current record (or its header line). Entries: a field
    // name; names joined by ":" for their texts joined by a space; a text in double
    // quotes for itself. Without pFields: ExportFields, else every field of the
    // dataset, the invisible ones skipped when pVisibleOnly is set.
    void WriteDataset(const TDAQuery &pDataset, bool pHeader, bool pVisibleOnly, const QStringList &pFields = {});

protected:
    virtual bool DoIsOpen() const { return false; }
    virtual bool DoOpen() { return false; }
    virtual bool DoClose() { return false; }
    virtual void DoNewLine() {}
    virtual void DoWriteEmpty() {}
    virtual void DoWriteText(const QString &) {}
    virtual void DoWriteValue(const QVariant &) {}
    virtual void DoWriteField(const TDAField &, bool) {}
    virtual bool DoWriteColumnHeader(const QString &, int, int) { return false; }

private:
    void WriteEntry(const TDAQuery &pDataset, const QString &pEntry, bool pHeader, bool pSkipHidden);

    QString FFileName;
    QString FDefaultExt;
    QString FFileFilter;
    QString FProgressCaption;
    int FCurrentFieldNo = 0;
    QStringList FExportFields;
};
