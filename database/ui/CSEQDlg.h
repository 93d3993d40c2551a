#pragma once

// The sequence dialog: builds a formula =SEQ("<prefix>%05d<suffix>", start, end, step)
// from its boxes. On OK the database manager's last formula holds it. Bad numbers, a
// range the step does not run through, and a prefix or suffix the formula cannot carry
// are refused with a message; the dialog stays open.

#include "foundation/controls/ui/CBaseDialog.h"

class CVantaDB;
class QLineEdit;
class QRadioButton;

class CSEQDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2168;
    enum ControlId {
        PrefixId = 1822,
        SuffixId = 1848,
        FormatSizeId = 1817,
        StartId = 1845,
        EndId = 1748,
        StepId = 1847,
        AddZeroId = 1887,
        AddSpacesId = 1886,
        OkId = 1,
        CancelId = 2,
    };

    explicit CSEQDlg(CVantaDB &database, QWidget *parent = nullptr);

    QLineEdit *edit(ControlId id) const;
    QRadioButton *addZeroButton() const { return m_addZero; }
    QRadioButton *addSpacesButton() const { return m_addSpaces; }

    void accept() override;

private:
    // Shows the message of a missing or malformed number and returns false.
    bool checkNumberText(const QString &text);

    CVantaDB &m_database;
    QLineEdit *m_prefix = nullptr;
    QLineEdit *m_suffix = nullptr;
    QLineEdit *m_formatSize = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QLineEdit *m_step = nullptr;
    QRadioButton *m_addZero = nullptr;
    QRadioButton *m_addSpaces = nullptr;
};
