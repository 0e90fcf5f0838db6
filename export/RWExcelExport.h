#pragma once

// The exporter to an Excel file: Excel 97-2003 (.xls) or, when the file name ends in
// .xlsx, an Excel workbook. Cells are collected on the sheet "Tabelle 1" and the file
// is written by Close.

#include "RWFileExport.h"
#include "RWSpreadsheet.h"

#include <memory>

class TExcelExport : public TFileExportLo
{
public:
    explicit TExcelExport(QObject *AOwner = nullptr);
    ~TExcelExport() override;

    // Small integer fields in -1..1 are written as Booleans.
    bool HandleSmallIntAsBoolean() const { return FSmallIntAsBoolean; }
    void SetHandleSmallIntAsBoolean(bool pValue) { FSmallIntAsBoolean = pValue; }

    // The cells written so far, while open.
    const TSpreadsheet *Sheet() const { return FSheet.get(); }

    // Columns narrower than one character get the width of their longest text, at
    // least 5 characters.
    void Autosize();

protected:
    bool DoIsOpen() const override { return FSheet != nullptr; }
    bool DoOpen() override;
    bool DoClose() override;
    void DoNewLine() override;
    void DoWriteEmpty() override;
    void DoWriteText(const QString &pText) override;
    void DoWriteValue(const QVariant &pValue) override;
    void DoWriteField(const TDAField &pField, bool pHeader) override;
    bool DoWriteColumnHeader(const QString &pValue, int pColumnNo, int pWidth) override;

private:
    void MoveOn();
    void WriteNumber(double pValue, TCellFormat pFormat = TCellFormat::General);
    void WriteStringField(const QString &pText);
    QByteArray BuildFile() const;

    std::unique_ptr<TSpreadsheet> FSheet;
    int FColumn = 1;
    int FRow = 1;
    int FColCount = 0;
    int FRowCount = 0;
    bool FSmallIntAsBoolean = false;
};
