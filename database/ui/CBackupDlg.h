#pragma once

// The backup dialog after an unclean end: for the design, the project file and the
// card database, the operator keeps the working file or takes its backup copy. Files
// equal to their copies show "Same File" and are never copied. OK is the only way out.

#include "database/CVantaDB.h"

#include "foundation/controls/ui/CBaseDialog.h"

#include <array>

class QRadioButton;

class CBackupDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2389;
    static constexpr int kOkId = 1608;

    explicit CBackupDlg(CVantaDB &database, QWidget *parent = nullptr);

    bool differs(CVantaDB::ProjectFileKind kind) const { return m_differs[index(kind)]; }
    // The radio button of the working file (first) or of the copy (second) of a file.
    QRadioButton *currentButton(CVantaDB::ProjectFileKind kind) const { return m_current[index(kind)]; }
    QRadioButton *backupButton(CVantaDB::ProjectFileKind kind) const { return m_backup[index(kind)]; }

    // Runs the dialog modally on the database manager (its backup chooser).
    static void run(CVantaDB &database);

    void accept() override;
    // There is no Cancel: Escape and the close box change nothing.
    void reject() override {}

private:
    static int index(CVantaDB::ProjectFileKind kind) { return int(kind); }
    void compareFiles();

    CVantaDB &m_database;
    std::array<bool, 3> m_differs{};
    std::array<QRadioButton *, 3> m_current{};
    std::array<QRadioButton *, 3> m_backup{};
};
