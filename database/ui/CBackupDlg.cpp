/*
 * Compares the three project files with their backup copies and restores those the operator picks.
 * The constructor builds one radio pair per file and runs compareFiles, which records the outcome
 * in m_differs; accept later acts on that record without comparing again. kRows drives all three
 * steps, so the screen, the comparison and the copying share one order.
 */
#include "CBackupDlg.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/SystemUtils.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/texts/BusyState.h"

#include "database/DatabaseConstants.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using Kind = CVantaDB::ProjectFileKind;

// Per file: group caption, radio ids, and the log words.
struct FileRow
{
    Kind kind;
    const char *caption;
    int currentId;
    int backupId;
    const char16_t *tag;
};

// Captions are only marked for translation here; tr() looks them up in the constructor. Each kind
// also serves as index into the dialog's three-element arrays, so its value must stay within 0 to
// 2.
const FileRow kRows[] = {
    {Kind::Design, QT_TRANSLATE_NOOP("CBackupDlg", "VDZ File"), 2390, 2391, u"VDZ"},
    {Kind::ProjectFile, QT_TRANSLATE_NOOP("CBackupDlg", "VDQ File"), 2392, 2393, u"VDQ"},
    {Kind::Database, QT_TRANSLATE_NOOP("CBackupDlg", "DB File"), 2394, 2395, u"DB"},
};

} // namespace

CBackupDlg::CBackupDlg(CVantaDB &database, QWidget *parent) : CBaseDialog(parent), m_database(database)
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("Backup"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    for (const FileRow &row : kRows) {
        auto *group = new QGroupBox(tr(row.caption), this);
        auto *groupLayout = new QVBoxLayout(group);
        // Radio buttons exclude each other among siblings of one parent. With the group as parent
        // each file has its own choice; with the dialog as parent all six would form one set.
        auto *current = new QRadioButton(group);
        auto *backup = new QRadioButton(group);
        ControlIds::set(current, row.currentId);
        ControlIds::set(backup, row.backupId);
        groupLayout->addWidget(current);
        groupLayout->addWidget(backup);
        layout->addWidget(group);
        m_current[index(row.kind)] = current;
        m_backup[index(row.kind)] = backup;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("OK"));
    ok->setDefault(true);
    ControlIds::set(ok, kOkId);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBackupDlg::accept);
    layout->addWidget(buttons);

    Utils::WriteLog(u"CBackupDlg::OnInitDialog", u"OPEN BACKUP DLG");
    BusyState::instance().begin();
    compareFiles();
    // The working file is preselected, so pressing OK at once copies nothing.
    for (QRadioButton *current : m_current)
        current->setChecked(true);
    BusyState::instance().end();
}

void CBackupDlg::compareFiles()
{
    for (const FileRow &row : kRows) {
        const int i = index(row.kind);
        m_differs[i] = m_database.isChanged(row.kind);
        if (m_differs[i]) {
            Utils::WriteLog(u"CBackupDlg::CompareFile", u"%s NOT MATCHED", QString::fromUtf16(row.tag));
            m_current[i]->setText(tr("Current Folder: ")
                                  + Utils::GetFileTimeString(m_database.workingPath(row.kind)));
            m_backup[i]->setText(tr("Backup Folder: ") + Utils::GetFileTimeString(m_database.backupPath(row.kind)));
        } else {
            m_current[i]->setText(tr("Same File"));
            m_backup[i]->setText(tr("Same File"));
        }
    }
}

void CBackupDlg::accept()
{
    bool copyFailed = false;
    for (const FileRow &row : kRows) {
        const int i = index(row.kind);
        if (!m_differs[i])
            continue;
        const QString tag = QString::fromUtf16(row.tag);
        if (m_backup[i]->isChecked()) {
            // The restore call stands left of || so that it runs even after an earlier failure.
            // With the operands swapped, a failed design copy would skip a chosen database copy.
            copyFailed = !m_database.restoreFromBackup(row.kind) || copyFailed;
            Utils::WriteLog(u"CBackupDlg::OnButtonOKClicked", u"[%s] CHOOSE BACKUP FILE", tag);
        } else {
            Utils::WriteLog(u"CBackupDlg::OnButtonOKClicked", u"[%s] CHOOSE CURRNET FILE", tag);
        }
    }
    // One message covers any number of failed copies, and the dialog closes afterwards either way.
    if (copyFailed) {
        Prompts::show(PromptKind::Error, DatabaseConstants::kMsgRestoreFailed);
        Utils::WriteLog(u"CBackupDlg::OnButtonOKClicked", u"COPY FAILED");
    }
    done(QDialog::Accepted);
}

void CBackupDlg::run(CVantaDB &database)
{
    CBackupDlg dialog(database);
    dialog.exec();
}
