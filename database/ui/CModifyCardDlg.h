#pragma once

// "Edit Card": the record of the record grid's current row in the card form; Modify
// and Next writes it back and moves on to the next row, Modify and Close writes it and
// closes. Values are read from the card table by the record's key, never from grid
// text, so a record outside the loaded window keeps its other values.

#include "CardDialogBase.h"

class CModifyCardDlg : public CardDialogBase
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 2150;
    enum ControlId {
        CaptureId = 1568,
        CapturePluginId = 1575,
        StringGridId = 1956,
        ImageGridId = 2399,
        ModifyPrintId = 1574,
        ModifyNextId = 1573,
        ModifyCloseId = 1571,
        ClearId = 1569,
        CloseId = 1570,
    };
    static constexpr int kMaxSequences = 10;

    enum class WriteResult { Written, Refused, Failed };

    CModifyCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent = nullptr, CardCapture *capture = nullptr,
                   CardPrintHandOver *print = nullptr);
    ~CModifyCardDlg() override;

    void InitSpread(int recordRow);
    bool CheckSeqItem();
    WriteResult ModifyCardItem();
    void OnModifyPrint();
    void OnModifyNext();
    void OnModifyClose();
    void OnClear();
    void OnClose();

    int recordRow() const { return m_recordRow; }

private:
    int m_recordRow = 0;
};
