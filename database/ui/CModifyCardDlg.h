#pragma once

// "Edit Card": the record of the record grid's current row in the card form; Modify
// and Next writes it back and moves on to the next row, Modify and Close writes it and
// closes. Values are read from the card table by the record's key, never from grid
// text, so a record outside the loaded window keeps its other values.

#include "foundation/controls/ui/CBaseDialog.h"

#include <QString>

#include <functional>

class CardCapture;
class CardPrintHandOver;
class CardForm;
class QPushButton;
class CardGridPage;
class CVantaDB;
class SpreadList;

class CModifyCardDlg : public CBaseDialog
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

    // capture: the capture plug-ins, print: the hand-over to printing; without them
    // their buttons are not offered.
    CModifyCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent = nullptr, CardCapture *capture = nullptr,
                   CardPrintHandOver *print = nullptr);
    ~CModifyCardDlg() override;

    void setSequenceDialog(std::function<QString()> run);

    void InitSpread(int recordRow);
    bool CheckSeqItem();
    WriteResult ModifyCardItem();
    void OnModifyPrint();
    void OnModifyNext();
    void OnModifyClose();
    void OnClear();
    void OnClose();

    int recordRow() const { return m_recordRow; }
    SpreadList *stringGrid() const { return m_string; }
    QPushButton *captureButton(bool camera) const { return camera ? m_captureButton : m_pluginButton; }
    bool captureRunning() const { return m_captureRunning; }
    void OnCapture(bool camera);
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
    CardCapture *m_capture = nullptr;
    CardPrintHandOver *m_print = nullptr;
    QPushButton *m_captureButton = nullptr;
    QPushButton *m_pluginButton = nullptr;
    int m_recordRow = 0;
    bool m_captureRunning = false;
    QString m_picturePath;
};
