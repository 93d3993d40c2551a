/*
 * Runs one of four record searches, chosen by the mode given at construction, and lists what it
 * finds. The constructor shapes the dialog for the mode; OnSearch empties the grid and has the
 * database manager search or jump. Hits go into the grid's model, and a click on one makes its
 * record current, loads the records again and asks the host to show it. The host may be null, and
 * then the click only loads.
 */
#include "CSearchDlg.h"

#include "DatabaseViewHost.h"
#include "SearchHitModel.h"

#include "database/CVantaDB.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/MenuBuilder.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/BusyState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kSearchTitle = 2333;
constexpr int kListDelayMs = 50;

} // namespace

// The table is indexed by the mode, so its order must follow the Mode enum: mode 2 gives 1181. A
// mode outside 0 to 3 gets the text search's command.
int CSearchDlg::commandOf(int mode)
{
    static constexpr int commands[] = {1182, 1180, 1181, 1183};
    return mode >= 0 && mode < 4 ? commands[mode] : commands[0];
}

CSearchDlg::CSearchDlg(CVantaDB &db, int mode, DatabaseViewHost *host, QWidget *parent)
    : CBaseDialog(parent), m_db(db), m_mode(mode >= TextMode && mode <= UnprintedMode ? mode : TextMode), m_host(host)
{
    ControlIds::set(this, kDialogId);
    const QString name = Utils::CommandCaption(commandOf(m_mode));
    setWindowTitle(Utils::CommandCaption(kSearchTitle) + QStringLiteral("::") + name);

    auto *layout = new QVBoxLayout(this);
    auto *inputRow = new QHBoxLayout;
    m_label = new QLabel(name + QStringLiteral(" : "), this);
    ControlIds::set(m_label, LabelId);
    m_input = new QLineEdit(this);
    ControlIds::set(m_input, InputId);
    m_label->setBuddy(m_input);
    m_search = new QPushButton(tr("Search"), this);
    ControlIds::set(m_search, SearchId);
    m_search->setDefault(true);
    m_close = new QPushButton(tr("Close"), this);
    ControlIds::set(m_close, CloseId);
    // Keeps Search the button that Enter presses, even while Close has the focus.
    m_close->setAutoDefault(false);
    inputRow->addWidget(m_label);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_search);
    inputRow->addWidget(m_close);
    layout->addLayout(inputRow);

    m_results = new SpreadList(this);
    ControlIds::set(m_results, ResultsId);
    m_hits = new SearchHitModel(this);
    m_results->setGridModel(m_hits);
    m_results->setEditable(FlexGrid::EditNone);
    layout->addWidget(m_results, 1);
    m_total = new QLabel(this);
    ControlIds::set(m_total, TotalId);
    layout->addWidget(m_total);
    resize(560, 420);

    connect(m_search, &QPushButton::clicked, this, &CSearchDlg::OnSearch);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_results, &CVSFlexGrid::click, this, [this] { OnResultClick(m_results->mouseRow()); });

    InitResultGrid();
    m_total->setText(tr("Total : %1").arg(0));
    if (m_mode == NumberMode) {
        // A jump has no results to show.
        m_results->hide();
        m_total->hide();
        // Ten is less than the input row needs, so the layout's minimum height decides.
        resize(440, 10);
    } else if (m_mode == PrintedMode || m_mode == UnprintedMode) {
        for (QWidget *control : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_input),
                                 static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_close)})
            control->hide();
        // The search starts from the event loop, after the constructor has returned. With the
        // dialog as receiver, the timer does nothing if the dialog is gone by then.
        QTimer::singleShot(kListDelayMs, this, &CSearchDlg::OnSearch);
    }
}

// Grid and model are both children of the dialog and are deleted after this body. Parting them
// here makes the order of their deletion irrelevant.
CSearchDlg::~CSearchDlg()
{
    m_results->setGridModel(nullptr);
}

void CSearchDlg::InitResultGrid()
{
    m_hits->setHits({});
    m_hits->setHeadings({tr("Row"), tr("Field"), tr("Data")});
    m_results->setFixedRows(1);
    m_results->setFixedCols(1);
    m_results->setColWidth(0, 360);
    m_results->setColWidth(1, 720);
    m_results->setColWidth(2, 2000);
    // The last column takes what the first three (360 + 720 + 2000 = 3080) leave, rounded down to
    // a multiple of 20 and at least 2000: a client width of 8010 gives 4920, one of 5000 gives
    // 2000.
    m_results->setColWidth(3, std::max(2000, (m_results->clientWidth() - 3080) / 20 * 20));
    m_results->setColAlignment(1, FlexGrid::AlignCenterCenter);
}

void CSearchDlg::OnSearch()
{
    InitResultGrid();
    const QString text = m_input->text();
    QStringList hits;
    switch (m_mode) {
    case TextMode:
        if (text.isEmpty()) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0022"));
            return;
        }
        m_db.SearchRecordText(text, hits);
        break;
    case NumberMode:
        if (text.isEmpty()) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0022"));
            return;
        }
        // A text that is no number arrives as 0. The jump has no hits, so it returns before the
        // total is set.
        m_db.GoToRecord(text.trimmed().toInt());
        return;
    default:
        m_db.SearchPrintMark(m_mode == PrintedMode ? 1 : 0, hits);
        break;
    }
    // The count has to be read before the next line moves the list away.
    m_total->setText(tr("Total : %1").arg(hits.size()));
    m_hits->setHits(std::move(hits));
}

void CSearchDlg::OnResultClick(int row)
{
    if (row < 0)
        return;
    bool isNumber = false;
    // Record 5 becomes grid row 6. A heading is no number, so it counts as 0 and gives row 1.
    int number = m_results->textMatrix(row, 1).toInt(&isNumber);
    if (!isNumber)
        number = 0;
    BusyState::instance().begin();
    // Set before the load, which places its records by the current row.
    m_db.m_currentRow = number + 1;
    if (m_db.LoadDBData() && m_host)
        m_host->showRecord(m_db.m_currentRow, 1);
    BusyState::instance().end();
}
