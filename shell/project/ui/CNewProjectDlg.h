#pragma once

// The New Project dialog: a project name, a location and optionally a design file to
// import; OK creates the project folder and opens the new project. A failure shows the
// dialog again with the operator's entries. The keys follow the dialog's own rules:
// a fixed Tab cycle, Return by the focused control, Escape cancels.

#include "foundation/controls/ui/CBaseDialog.h"

class ProjectOperations;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CNewProjectDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxNameLength = 255;
    static constexpr int kMaxLocationLength = 1023;

    CNewProjectDlg(ProjectOperations &projects, QWidget *parent = nullptr);

    // The folder a new project is proposed in (made when missing).
    static QString defaultLocation();
    // The folder picker for a project's location: the chosen folder with a trailing
    // separator; empty when cancelled or when the choice is no file-system folder
    // ("M0032" shown).
    static QString chooseLocation(QWidget *owner, const QString &current);

    // Runs the dialog modally; a refused OK, which hides the dialog and so ends a modal
    // run, runs it again with the operator's entries.
    int exec() override;

    // OK: false when the dialog stays (the operator can correct the entries).
    bool OnBnClickedBtnSetProject();
    void OnBnClickedLocation();
    void OnBnClickedImport();
    void OnCheckImport();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls in the order Tab visits them.
    QList<QWidget *> tabCycle() const;

    ProjectOperations &m_projects;
    QLineEdit *m_name;
    QLineEdit *m_location;
    QLineEdit *m_import;
    QPushButton *m_locationButton;
    QPushButton *m_importButton;
    QCheckBox *m_importCheck;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_runningModally = false;
    bool m_showAgain = false;
};
