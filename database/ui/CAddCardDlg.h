#pragma once

// "Add Card": the operator fills the form of the design's bound fields (typing,
// sequence formulas, picture files, capture plug-ins, single workbook cells) and adds
// one record (Add and Continue, Add and Close, Add and Print) or a numbered series
// (Batch Add). Records go through the database manager's record writer; afterwards the
// record grid is reloaded around the new record.

#include "CardDialogBase.h"

#include <QString>

class CAddCardDlg : public CardDialogBase
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 2122;
    enum ControlId {
        CaptureId = 1504,
        CapturePluginId = 1513,
        ImageGridId = 1937,
        StringGridId = 2398,
        AddPrintId = 1512,
        AddContinueId = 1516,
        AddCloseId = 1515,
        BatchAddId = 1502,
        ExcelAddId = 1510,
        ClearId = 1506,
        CloseId = 1508,
    };
    static constexpr int kValueLimit = 1023;
    static constexpr int kMaxSequences = 10;

    CAddCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent = nullptr, CardCapture *capture = nullptr,
                CardPrintHandOver *print = nullptr);
    ~CAddCardDlg() override;

    bool CheckSeqItem();
    bool CheckCardItem();
    bool AddCardItem();
    void MoveSpreadPos();

    void OnAddPrint();
    void OnAddContinue();
    void OnAddClose();
    void OnBatchAdd();
    // Fills the form from single cells of a workbook the operator chooses, as the
    // project's "<project>_Excel_add.bnd" names them; adds nothing.
    void OnExcelAdd();
    void OnClear();
    void OnClose();
    // The picture file choice of an image row.
    void OpenImageDlg(int row);

    quint64 lastTraceId() const { return m_lastTraceId; }

private:
    // A trace line of Add and Close; nothing outside it.
    void trace(const char16_t *function, const QString &line) const;
    // Empties the sequence table of the database manager.
    void clearSequences();
    // One record of a Batch Add series from the form and the advancing sequences.
    void fillSeriesRecord();

    int m_recordGridRows = 0;
    quint64 m_traceId = 0;
    quint64 m_lastTraceId = 0;
};
