/*
 * Collects a name, a folder and an optional design file, and turns them into an open project
 * through ProjectOperations. The constructor lays out the controls and routes their events through
 * eventFilter, which handles Tab and Return itself. OnBnClickedBtnSetProject works in a fixed
 * order: save and close the open project, hide the dialog, mark a project as open, then create the
 * folder and finish the project. When that last part fails, it takes the mark back and sets
 * m_showAgain, which makes the loop in exec start another modal run with the entries still in the
 * controls.
 */
#include "CNewProjectDlg.h"

#include "shell/project/ProjectOperations.h"

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/SystemUtils.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/BusyState.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <utility>

namespace {

// Stands in the name box until a left click clears it. eventFilter compares the whole text with
// this value, so a name already typed survives the click.
const QString kEnterName = QStringLiteral("<Enter_Name>");

} // namespace

CNewProjectDlg::CNewProjectDlg(ProjectOperations &projects, QWidget *parent)
    : CBaseDialog(parent),
      m_projects(projects),
      m_name(new QLineEdit(this)),
      m_location(new QLineEdit(this)),
      m_import(new QLineEdit(this)),
      m_locationButton(new QPushButton(QStringLiteral("..."), this)),
      m_importButton(new QPushButton(QStringLiteral("..."), this)),
      m_importCheck(new QCheckBox(tr("Import VDZ File"), this)),
      m_ok(new QPushButton(tr("OK"), this)),
      m_cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("CNewProjectDlg"));
    setWindowTitle(tr("New Project"));
    m_name->setObjectName(QStringLiteral("1825"));
    m_location->setObjectName(QStringLiteral("1824"));
    m_import->setObjectName(QStringLiteral("1780"));
    m_locationButton->setObjectName(QStringLiteral("1558"));
    m_importButton->setObjectName(QStringLiteral("1555"));
    m_importCheck->setObjectName(QStringLiteral("1653"));
    m_ok->setObjectName(QStringLiteral("1559"));
    m_cancel->setObjectName(QStringLiteral("1530"));
    // OnBnClickedBtnSetProject cuts the texts to the same two limits when it reads them, so both
    // places must keep using the same constants.
    m_name->setMaxLength(kMaxNameLength);
    m_location->setMaxLength(kMaxLocationLength);
    m_location->setMinimumWidth(360);
    // The pickers are small buttons beside their boxes.
    for (QPushButton *picker : {m_locationButton, m_importButton})
        picker->setFixedWidth(picker->fontMetrics().horizontalAdvance(picker->text()) + 24);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Name : "), this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Location : "), this), 1, 0);
    grid->addWidget(m_location, 1, 1);
    grid->addWidget(m_locationButton, 1, 2);
    grid->addWidget(new QLabel(tr("Import VDZ : "), this), 2, 0);
    grid->addWidget(m_import, 2, 1);
    grid->addWidget(m_importButton, 2, 2);
    grid->addWidget(m_importCheck, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Return is handled by the focused control where the dialog says so; elsewhere
    // (the location and import boxes) it is OK's.
    m_ok->setAutoDefault(false);
    m_ok->setDefault(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one would
    // then take Return in place of OK.
    m_cancel->setAutoDefault(false);
    m_locationButton->setAutoDefault(false);
    m_importButton->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnBnClickedBtnSetProject(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_locationButton, &QPushButton::clicked, this, &CNewProjectDlg::OnBnClickedLocation);
    connect(m_importButton, &QPushButton::clicked, this, &CNewProjectDlg::OnBnClickedImport);
    connect(m_importCheck, &QCheckBox::toggled, this, &CNewProjectDlg::OnCheckImport);
    // Tab and Return are handled in eventFilter, so a control added to the dialog must also be in
    // tabCycle() to follow the same key rules.
    for (QWidget *control : tabCycle())
        control->installEventFilter(this);

    m_name->setText(kEnterName);
    m_location->setText(QDir::toNativeSeparators(defaultLocation()));
    m_import->clear();
    m_import->setEnabled(false);
    m_importButton->setEnabled(false);
    m_importCheck->setEnabled(true);
}

QString CNewProjectDlg::defaultLocation()
{
    const QString product = Utils::GetModuleVersionInfo().string(FileVersionInfo::ProductName);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/';
    // Without a product name the documents folder itself is proposed. With documents in
    // /home/user/Documents and a product called Cards the result is /home/user/Documents/Cards/,
    // with the trailing slash in both cases.
    if (!product.isEmpty())
        folder += product + u'/';
    QDir().mkpath(folder);
    return folder;
}

// Brings the import box and its button in line with the check mark. Clearing the mark also drops
// the path, so ticking it again starts with an empty box.
void CNewProjectDlg::OnCheckImport()
{
    const bool on = m_importCheck->isChecked();
    if (!on)
        m_import->clear();
    m_import->setEnabled(on);
    m_importButton->setEnabled(on);
}

QString CNewProjectDlg::chooseLocation(QWidget *owner, const QString &current)
{
    const QString folder = FileDialogs::pickFolder(owner, current);
    if (folder.isEmpty())
        return {};
    if (!QDir::isAbsolutePath(folder)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0032"));
        return {};
    }
    // cleanPath drops a trailing separator and doubled ones, so exactly one is put back:
    // C:/Cards//New/ becomes C:/Cards/New and then C:/Cards/New/, before the change to native
    // separators.
    return QDir::toNativeSeparators(QDir::cleanPath(folder) + u'/');
}

void CNewProjectDlg::OnBnClickedLocation()
{
    const QString location = chooseLocation(this, m_location->text());
    if (!location.isEmpty())
        m_location->setText(location);
}

void CNewProjectDlg::OnBnClickedImport()
{
    const QString path = FileDialogs::openFile(
        this, {QString(), QStringLiteral("vdz"), QStringLiteral("*.vdz"), tr("Vanta Design Files (*.vdz)")});
    if (!path.isEmpty())
        m_import->setText(QDir::toNativeSeparators(path));
}

int CNewProjectDlg::exec()
{
    // The previous value is kept and put back at the end, so a nested call does not clear the flag
    // for the run around it.
    const bool outer = std::exchange(m_runningModally, true);
    int result = QDialog::Rejected;
    do {
        // Reset before each run; left set, it would start the dialog again even after Cancel or a
        // successful OK.
        m_showAgain = false;
        result = CBaseDialog::exec();
    } while (m_showAgain);
    m_runningModally = outer;
    return result;
}

// Runs for a click on OK and, through eventFilter, for Return in the name box or on OK. The result
// tells eventFilter whether to put the focus back on the name.
bool CNewProjectDlg::OnBnClickedBtnSetProject()
{
    constexpr QStringView tag = u"CNewProjectDlg::OnBnClickedBtnSetProject";
    Utils::WriteLog(tag, u"START");
    // Each path that returns false ends this busy state first; a new early return has to do the
    // same.
    BusyState::instance().begin();
    if (g_docDevManager.m_open_state == CDocDevManager::Open) {
        // A run that went on while the dialog was up keeps its project open.
        if (m_projects.refusedWhilePrinting(tag) || m_projects.SaveProject() == 0) {
            BusyState::instance().end();
            return false;
        }
        // Reached only after a successful save. The old project is closed before the new folder is
        // tried, so a failure further down leaves no project open.
        m_projects.CloseProject();
    } else if (m_importCheck->isChecked() && !m_projects.letDrawingGoForImport()) {
        // The imported design would take the drawing's place.
        BusyState::instance().end();
        return false;
    }
    // Remembered before hide(), because the failure path brings the dialog back only if it was on
    // screen when OK was handled.
    const bool wasVisible = isVisible();
    hide();
    g_docDevManager.m_open_state = CDocDevManager::Open;
    g_docDevManager.ProjectKind = CDocDevManager::Project;

    const QString name = m_name->text().left(kMaxNameLength);
    QString location = m_location->text().left(kMaxLocationLength);
    // Doubled backslashes are reduced first, since the next line leaves no backslash to match:
    // C:\\Cards\New becomes C:\Cards\New and then C:/Cards/New.
    location.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    location.replace(u'\\', u'/');
    Utils::WriteLog(tag, u"m_new_project_name = %s", name);
    Utils::WriteLog(tag, u"m_new_project_dir = %s", location);

    // The path counts only while the box is ticked; otherwise FinishNewProject receives an empty
    // string.
    const QString import = m_importCheck->isChecked() ? QDir::fromNativeSeparators(m_import->text()) : QString();
    if (m_projects.CreateProjectFolder(name, location) && m_projects.FinishNewProject(import)) {
        accept();
        return true;
    }
    // Takes back the state set before the folder was created. If it stayed Open, the next OK would
    // try to save and close a project that was never finished.
    g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
    theVantaDB.ClearProject();
    BusyState::instance().end();
    // Hidden, a modal dialog has ended its run: exec() runs it again once this click's
    // handling is over. A dialog shown without a run of its own is simply shown again.
    if (wasVisible && m_runningModally)
        m_showAgain = true;
    else if (wasVisible)
        show();
    return false;
}

QList<QWidget *> CNewProjectDlg::tabCycle() const
{
    return {m_name, m_location, m_locationButton, m_import, m_importButton, m_importCheck, m_ok, m_cancel};
}

bool CNewProjectDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the click go on to the line edit, which still places the cursor.
    if (event->type() == QEvent::MouseButtonPress && watched == m_name) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_name->text() == kEnterName)
            m_name->clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return CBaseDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Every control in the dialog's order, Shift+Tab the other way; a disabled
        // control is passed over.
        const QList<QWidget *> cycle = tabCycle();
        const qsizetype at = cycle.indexOf(static_cast<QWidget *>(watched));
        if (at < 0)
            return false;
        // Going back is a step of size minus one, which keeps the index from turning negative.
        // With eight controls, Shift+Tab on the name (0) gives (0 + 7) % 8 = 7, the Cancel button.
        const qsizetype direction = key->key() == Qt::Key_Backtab ? cycle.size() - 1 : 1;
        // The last step comes back to the starting control, so the search ends even when all the
        // others are disabled.
        for (qsizetype step = 1; step <= cycle.size(); ++step) {
            QWidget *next = cycle.at((at + step * direction) % cycle.size());
            if (next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (watched == m_cancel) {
            reject();
            return true;
        }
        // Return opens the picker and then moves to OK, so a second Return creates the project.
        // The key is consumed here, which keeps it from also reaching the default button.
        if (watched == m_locationButton) {
            OnBnClickedLocation();
            m_ok->setFocus();
            return true;
        }
        if (watched == m_ok || watched == m_name) {
            if (!OnBnClickedBtnSetProject())
                m_name->setFocus();
            return true;
        }
        if (watched == m_importButton) {
            OnCheckImport();
            return false;
        }
    }
    return false;
}
