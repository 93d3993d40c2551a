/*
 * Shows one set of source buttons whose meaning depends on m_mode. The two mode buttons call
 * setMode, which changes the texts and shows or enables what the mode offers. A click on a source
 * lands in OnDatabase, OnWorkbook or OnText, which checks the project's state, asks for a file
 * when importing, and hands the work to DatabasePageActions. The page itself reads and writes no
 * records. It holds the actions by reference, so they must outlive it.
 */
#include "CBackStageDatabase.h"

#include "BackstageWidgets.h"

#include "foundation/PromptService.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/TextLookup.h"


#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Text ids for the descriptions beside the database and workbook buttons, one for each mode;
// setMode looks them up.
constexpr int kImportDatabaseText = 2284;
constexpr int kImportWorkbookText = 2283;
constexpr int kExportDatabaseText = 2274;
constexpr int kExportWorkbookText = 2273;

// The label starts empty, since its text depends on the mode and setMode fills it in.
QLabel *description(QWidget *parent, int id)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The closing setMode call already asks the actions whether a workbook import exists, so they must
// be usable while the page is being built.
CBackStageDatabase::CBackStageDatabase(DatabasePageActions &actions, QWidget *parent)
    : QWidget(parent), m_actions(actions)
{
    setObjectName(QString::number(kPageId));
    QLabel *title = BackstageWidgets::pageTitle(this, tr("Database"));
    title->setObjectName(QString::number(TitleId));

    m_importMode = new QPushButton(tr("Import From"), this);
    m_importMode->setObjectName(QString::number(ImportModeId));
    m_exportMode = new QPushButton(tr("Export To"), this);
    m_exportMode->setObjectName(QString::number(ExportModeId));
    for (QPushButton *button : {m_importMode, m_exportMode}) {
        button->setCheckable(true);
        button->setFlat(true);
        button->setMinimumHeight(36);
    }
    m_modeLabel = new QLabel(this);
    m_modeLabel->setObjectName(QString::number(ModeLabelId));
    QFont modeFont = m_modeLabel->font();
    modeFont.setBold(true);
    m_modeLabel->setFont(modeFont);

    using BackstageWidgets::pageButton;
    m_database = pageButton(this, DatabaseId, QStringLiteral("DB"), QStringLiteral("folder-database"));
    m_workbook = pageButton(this, WorkbookId, QStringLiteral("EXCEL"), QStringLiteral("x-office-spreadsheet"));
    m_text = pageButton(this, TextId, QStringLiteral("TXT, CSV"), QStringLiteral("text-csv"));
    m_databaseText = description(this, DatabaseTextId);
    m_workbookText = description(this, WorkbookTextId);
    m_textText = description(this, TextTextId);

    auto *modes = new QVBoxLayout;
    modes->addWidget(title);
    modes->addWidget(BackstageWidgets::separator(this, true));
    modes->addWidget(m_importMode);
    modes->addWidget(BackstageWidgets::separator(this, true));
    modes->addWidget(m_exportMode);
    modes->addStretch(1);
    auto *sources = new QGridLayout;
    sources->addWidget(m_modeLabel, 0, 0, 1, 2);
    sources->addWidget(BackstageWidgets::separator(this, true), 1, 0, 1, 2);
    sources->addWidget(m_database, 2, 0);
    sources->addWidget(m_databaseText, 2, 1);
    sources->addWidget(m_workbook, 3, 0);
    sources->addWidget(m_workbookText, 3, 1);
    sources->addWidget(m_text, 4, 0);
    sources->addWidget(m_textText, 4, 1);
    sources->setColumnStretch(1, 1);
    // The empty row 5 takes the spare height and keeps the three sources together at the top.
    sources->setRowStretch(5, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(modes);
    layout->addWidget(BackstageWidgets::separator(this, false));
    layout->addLayout(sources, 1);

    connect(m_importMode, &QPushButton::clicked, this, [this] { setMode(Import); });
    connect(m_exportMode, &QPushButton::clicked, this, [this] { setMode(Export); });
    connect(m_database, &QPushButton::clicked, this, &CBackStageDatabase::OnDatabase);
    connect(m_workbook, &QPushButton::clicked, this, &CBackStageDatabase::OnWorkbook);
    connect(m_text, &QPushButton::clicked, this, &CBackStageDatabase::OnText);
    // Comes last because setMode touches the mode buttons, the labels and the source buttons,
    // which must all exist by then.
    setMode(Import);
}

bool CBackStageDatabase::activatePage()
{
    return m_actions.preparePage();
}

// Sets the checked state of both mode buttons itself. A click on the button already checked
// toggles it off, and setting the state here turns it back on. setChecked does not emit clicked,
// so this does not call itself again.
void CBackStageDatabase::setMode(Mode mode)
{
    m_mode = mode;
    const bool importing = mode == Import;
    m_importMode->setChecked(importing);
    m_exportMode->setChecked(!importing);
    m_modeLabel->setText(importing ? m_importMode->text() : m_exportMode->text());
    m_databaseText->setText(Utils::GetResString(importing ? kImportDatabaseText : kExportDatabaseText));
    m_workbookText->setText(Utils::GetResString(importing ? kImportWorkbookText : kExportWorkbookText));
    m_textText->setText(tr("Import data from TXT, CSV"));
    m_text->setVisible(importing);
    m_textText->setVisible(importing);
    // Until the program has a workbook import, its button is not offered.
    m_workbook->setEnabled(!importing || m_actions.canImportWorkbook());
}

QString CBackStageDatabase::chooseSource(const QString &extension, const QString &initial, const QString &filter)
{
    FileOpenRequest request;
    request.defaultExtension = extension;
    request.initialPath = initial;
    request.filter = filter;
    return FileDialogs::openFile(this, request);
}

void CBackStageDatabase::OnDatabase()
{
    // Records are required for export only, so an import into an empty card table passes.
    // hasRecords is asked only after cardTableLoaded has answered true.
    if (!m_actions.cardTableLoaded() || (m_mode == Export && !m_actions.hasRecords())) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0059"));
        return;
    }
    if (m_mode == Export) {
        m_actions.exportRecords(0);
        return;
    }
    const QString path = chooseSource(QStringLiteral("db"), QStringLiteral("*.db"), tr("Database Files (*.db)"));
    if (path.isEmpty())
        return;
    // The project's own card database is refused as a source before the import starts.
    if (m_actions.isOwnCardDatabase(path)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0060"));
        return;
    }
    m_actions.importDatabase(path);
}

void CBackStageDatabase::OnWorkbook()
{
    if (!m_actions.cardTableLoaded() || (m_mode == Export && !m_actions.hasRecords())) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0059"));
        return;
    }
    if (m_mode == Export) {
        m_actions.exportRecords(1);
        return;
    }
    // setMode disables the button in this case, but OnWorkbook is public and can be called without
    // it.
    if (!m_actions.canImportWorkbook())
        return;
    const QString path = chooseSource(QStringLiteral("xlsx"), QStringLiteral("*.xlsx"),
                                      tr("Microsoft Excel Files (*.xlsx *.xls)"));
    if (!path.isEmpty())
        m_actions.importWorkbook(path);
}

void CBackStageDatabase::OnText()
{
    // The button is hidden in export mode; a direct call then returns without a prompt.
    if (m_mode != Import)
        return;
    if (!m_actions.cardTableLoaded()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0059"));
        return;
    }
    const QString path =
        chooseSource(QStringLiteral("csv"), QStringLiteral("*.csv"), tr("CSV, TXT Files (*.csv *.txt)"));
    if (!path.isEmpty())
        m_actions.importText(path);
}
