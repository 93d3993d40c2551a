#pragma once

// "Edit Card": the record of the record grid's current row in the card form; Modify
// and Next writes it back and moves on to the next row, Modify and Close writes it and
// closes. Values are read from the card table by the record's key, never from grid
// text, so a record outside the loaded window keeps its other values.

#include "foundation/controls/ui/CBaseDialog.h"

#include <QString>

#include <functional>

class CardForm;
class CardGridPage;
class CVantaDB;
class SpreadList;

class CModifyCardDlg : public CBaseDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 2150;
    enum ControlId {
        StringGridId = 1956,
        ImageGridId = 2399,
        ModifyNextId = 1573,
        ModifyCloseId = 1571,
        ClearId = 1569,
        CloseId = 1570,
    };
    static constexpr int kMaxSequences = 10;

    enum class WriteResult { Written, Refused, Failed };

    CModifyCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent = nullptr);
    ~CModifyCardDlg() override;

    void setSequenceDialog(std::function<QString()> run);

    void InitSpread(int recordRow);
    bool CheckSeqItem();
    WriteResult ModifyCardItem();
    void OnModifyNext();
    void OnModifyClose();
    void OnClear();
    void OnClose();

    int recordRow() const { return m_recordRow; }
    SpreadList *stringGrid() const { return m_string; }
    SpreadList *imageGrid() const { return m_image; }
    CardForm *form() const { return m_form; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    CVantaDB &m_database;
    CardGridPage &m_page;
    SpreadList *m_string = nullptr;
    SpreadList *m_image = nullptr;
    CardForm *m_form = nullptr;
    int m_recordRow = 0;
    bool m_captureRunning = false;
    QString m_picturePath;
};
