#pragma once

// "Add Card": the operator fills the form of the design's bound fields (typing,
// sequence formulas, picture files) and adds one record (Add and Continue, Add and
// Close) or a numbered series (Batch Add). Records go through the database manager's
// record writer; afterwards the record grid is reloaded around the new record.

#include "foundation/controls/ui/CBaseDialog.h"

#include <QString>

#include <functional>

class CardCapture;
class CardPrintHandOver;
class CardForm;
class QPushButton;
class CardGridPage;
class CVantaDB;
class QPushButton;
class SpreadList;

class CAddCardDlg : public CBaseDialog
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

    // capture: the capture plug-ins, print: the hand-over to printing; without them
    // their buttons are not offered.
    CAddCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent = nullptr, CardCapture *capture = nullptr,
                CardPrintHandOver *print = nullptr);
    ~CAddCardDlg() override;

    // Tests replace the sequence dialog (the formula, empty when cancelled).
    void setSequenceDialog(std::function<QString()> run);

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
    // The picture file choice of an image row, and storing a picture path for it.
    void OpenImageDlg(int row);
    int SetImageItem(int row, const QString &path);

    SpreadList *stringGrid() const { return m_string; }
    QPushButton *captureButton(bool camera) const { return camera ? m_captureButton : m_pluginButton; }
    bool captureRunning() const { return m_captureRunning; }
    void OnCapture(bool camera);
    SpreadList *imageGrid() const { return m_image; }
    CardForm *form() const { return m_form; }
    quint64 lastTraceId() const { return m_lastTraceId; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Empties the sequence table of the database manager.
    void clearSequences();
    // One record of a Batch Add series from the form and the advancing sequences.
    void fillSeriesRecord();

    CVantaDB &m_database;
    CardGridPage &m_page;
    SpreadList *m_string = nullptr;
    SpreadList *m_image = nullptr;
    CardForm *m_form = nullptr;
    CardCapture *m_capture = nullptr;
    CardPrintHandOver *m_print = nullptr;
    QPushButton *m_captureButton = nullptr;
    QPushButton *m_pluginButton = nullptr;
    int m_recordGridRows = 0;
    bool m_captureRunning = false;
    quint64 m_traceId = 0;
    quint64 m_lastTraceId = 0;
    QString m_picturePath;
};
