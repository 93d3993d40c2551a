#pragma once

// What the add card and edit card dialogs share: the image field grid above the string
// field grid (the card form), the two capture buttons left of the dialog's own buttons,
// the sequence dialog behind the "seq" buttons, and the seams to the record grid page,
// the capture plug-ins and printing.

#include "foundation/controls/ui/CBaseDialog.h"

#include <QList>
#include <QString>

#include <functional>

class CardCapture;
class CardForm;
class CardGridPage;
class CardPrintHandOver;
class CVantaDB;
class QPushButton;
class SpreadList;

class CardDialogBase : public CBaseDialog
{
    Q_OBJECT
public:
    struct ControlIds
    {
        int dialog;
        int stringGrid;
        int imageGrid;
        int capture;
        int capturePlugin;
    };

    // capture: the capture plug-ins, print: the hand-over to printing; without them
    // their buttons are not offered.
    CardDialogBase(CVantaDB &database, CardGridPage &page, const ControlIds &ids, QWidget *parent,
                   CardCapture *capture, CardPrintHandOver *print);
    ~CardDialogBase() override;

    // Tests replace the sequence dialog (the formula, empty when cancelled).
    void setSequenceDialog(std::function<QString()> run);
    // A capture into the current picture row: the camera plug-in or the chosen one.
    void OnCapture(bool camera);

    SpreadList *stringGrid() const { return m_string; }
    SpreadList *imageGrid() const { return m_image; }
    CardForm *form() const { return m_form; }
    QPushButton *captureButton(bool camera) const { return camera ? m_captureButton : m_pluginButton; }
    bool captureRunning() const { return m_captureRunning; }

protected:
    // One of the dialog's own buttons, found by its id.
    QPushButton *makeButton(const QString &text, int id, std::function<void()> handler);
    // The grids above the capture buttons and the dialog's buttons.
    void finishLayout(const QList<QPushButton *> &buttons);
    void showEvent(QShowEvent *event) override;

    CVantaDB &m_database;
    CardGridPage &m_page;
    CardCapture *m_capture = nullptr;
    CardPrintHandOver *m_print = nullptr;
    SpreadList *m_string = nullptr;
    SpreadList *m_image = nullptr;
    CardForm *m_form = nullptr;
    QPushButton *m_captureButton = nullptr;
    QPushButton *m_pluginButton = nullptr;
    bool m_captureRunning = false;
};
