/*
 * Lists the project's card records, previews the one clicked and writes the chosen ones to a
 * workbook or a database file. The constructor fills the record list from the index snapshot, and
 * m_indexList then ties grid row r to the record index at r - 1 for the preview and the export
 * alike. The Export click stores the selection in m_chosenRows, asks for a path and hands over to
 * ExportToExcel or ExportToDB. Both pack what they need into a request, run the writing off the
 * GUI thread and report a failure themselves; progress comes back as queued calls.
 */
#include "CExpRecordsDlg.h"

#include "ImportGridAdapters.h"
#include "ImportGridSetup.h"
#include "ImportLaunch.h"

#include "import/RecordExport.h"

#include "database/CVantaDB.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ProgressMessages.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/BusyState.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ImportGridSetup;
using namespace ProgressMessages;

namespace {

constexpr int kListColTwips = 1400;
constexpr int kNumberColTwips = 360;

// These two names are the print mark and print info columns, which ShowExportRecord leaves out of
// the preview.
bool isExtraRow(const QString &name)
{
    return name == QLatin1String("PRTMARK") || name == QLatin1String("PRTINFO");
}

} // namespace

CExpRecordsDlg::CExpRecordsDlg(CVantaDB &database, bool toExcel, QWidget *parent)
    : CBaseDialog(parent), m_database(database), m_toExcel(toExcel)
{
    setObjectName(QString::number(kDialogId));
    m_records = makeGrid(this, RecordListId);
    m_fields = makeGrid(this, FieldsGridId);
    m_preview = makeGrid(this, PreviewGridId);
    m_total = new QLabel(this);
    m_total->setObjectName(QString::number(TotalId));
    m_editLabel = new QLabel(toExcel ? tr("Image Folder") : tr("Table Name"), this);
    m_editLabel->setObjectName(QString::number(EditLabelId));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(EditId));
    m_editLabel->setBuddy(m_edit);
    m_extra = new QCheckBox(tr("Extra Fields"), this);
    m_extra->setObjectName(QString::number(ExtraFieldsId));
    m_extra->setVisible(toExcel);
    m_progress = new CTextProgressCtrl(this);
    m_progress->setObjectName(QString::number(ProgressId));
    m_export = new QPushButton(tr("Export"), this);
    m_export->setObjectName(QString::number(ExportId));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QString::number(CancelId));
    m_export->setDefault(true);

    m_records->setMinimumSize(460, 380);
    m_fields->setMinimumSize(380, 380);
    m_preview->setMinimumSize(220, 380);

    auto *top = new QHBoxLayout;
    top->addWidget(m_total);
    top->addStretch(1);
    top->addWidget(m_editLabel);
    top->addWidget(m_edit);
    top->addWidget(m_extra);
    auto *grids = new QHBoxLayout;
    grids->addWidget(m_records, 3);
    grids->addWidget(m_fields, 2);
    grids->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);

    ImportGridSetup::initProgressBar(*m_progress);

    m_edit->setText(toExcel ? m_database.m_projectName + QStringLiteral("_Image") : m_database.m_tableName);
    // The database copy keeps the card table's name.
    m_edit->setReadOnly(!toExcel);

    // The list is read, never edited.
    connect(m_records, &CVSFlexGrid::beforeEdit, this, [](int, int, bool *cancel) { *cancel = true; });
    // Ctrl+A chooses every record.
    connect(m_records, &CVSFlexGrid::keyDown, this, [this](int *key, int shift) {
        if (*key == Qt::Key_A && (shift & 2)) {
            m_records->SelectAllCells();
            *key = 0;
        }
    });
    // Row 0 holds the headings, so a click there leaves the preview as it is.
    connect(m_records, &CVSFlexGrid::click, this, [this] {
        if (m_records->row() > 0)
            ShowExportRecord(m_records->row());
    });
    connect(m_extra, &QCheckBox::toggled, this, &CExpRecordsDlg::OnBnClickedBtnExtraFields);
    connect(m_export, &QPushButton::clicked, this, &CExpRecordsDlg::OnBnClickedBtnExport);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The list is loaded first because the steps below depend on it: the preview is sized by the
    // list's column count, and m_recordCount decides whether Export is enabled and a first record
    // is shown.
    LoadRecordList();
    setupPreview(*m_preview, tr("DB Fields"), m_records->cols());
    m_export->setEnabled(m_recordCount >= 1);
    if (m_recordCount >= 1) {
        // Every record starts out selected, so pressing Export straight away covers the whole
        // list.
        m_records->select(1, 1, m_records->rows() - 1, m_records->cols() - 1);
        ShowExportRecord(1);
    }
    BuildFieldsGrid();
    m_records->setFocus();
}

// Refills m_indexList and the grid together, which keeps row r matched to m_indexList[r - 1].
// Returns false when there is no record, and also when the snapshot could not be refreshed, since
// the list then stays empty; the headings are set in either case.
bool CExpRecordsDlg::LoadRecordList()
{
    m_indexList.clear();
    m_recordCount = 0;
    if (m_database.refreshIndexSnapshot()) {
        if (const IndexSnapshot snapshot = m_database.indexSnapshot()) {
            for (qint64 index : *snapshot)
                m_indexList.append(index);
        }
    }
    const QList<BindingEntry> &bindings = m_database.m_bindings;
    SpreadList &grid = *m_records;
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setCols(int(bindings.size()) + 1);
    grid.setColWidth(0, kNumberColTwips);
    for (int c = 0; c < bindings.size(); ++c) {
        grid.setColWidth(c + 1, kListColTwips);
        grid.setTextMatrix(0, c + 1, bindings[c].tableField);
    }
    m_total->setText(tr("Total Records : %1").arg(m_indexList.size()));
    if (m_indexList.isEmpty()) {
        grid.SetRowCount(1);
        grid.setRedraw(true);
        return false;
    }
    // Counts the heading row too: three records give 4 here and 4 grid rows. With no records it
    // stays 0, never 1, so the constructor's test for at least 1 still means that a record exists.
    m_recordCount = int(m_indexList.size()) + 1;
    grid.SetRowCount(m_recordCount);
    for (int r = 0; r < m_indexList.size(); ++r) {
        for (int c = 0; c < bindings.size(); ++c) {
            // A picture column shows the word Image in place of its data. ShowExportRecord looks
            // for this same word to decide whether to load a picture, so the two texts must stay
            // equal.
            grid.setTextMatrix(r + 1, c + 1, bindings[c].kind == 11
                                                 ? QStringLiteral("Image")
                                                 : m_database.GetRecordValue(bindings[c].tableField, m_indexList[r]));
        }
    }
    grid.setRedraw(true);
    return true;
}

// Lists the design fields, then their config rows, then the print mark and print info rows. The
// last two are there in database mode at all times, but in Excel mode only while Extra Fields is
// ticked. ExportToExcel reads its fields back from this grid, so what is listed here decides what
// the request asks for.
void CExpRecordsDlg::BuildFieldsGrid()
{
    setWindowTitle(m_toExcel ? tr("Export to Excel") : tr("Export to DB"));
    QList<FieldRow> rows = designFieldRows(m_database);
    // Derived while rows holds only the design fields; the result is appended afterwards.
    QList<FieldRow> configs = configRows(rows);
    for (FieldRow &row : configs)
        row.system = false;
    rows += configs;
    if (!m_toExcel || m_extraFields) {
        FieldRow mark = printMarkRow();
        FieldRow info = printInfoRow();
        mark.system = info.system = m_toExcel;
        rows.append(mark);
        rows.append(info);
    }
    fillFieldGrid(*m_fields, {QString(), tr("DB Fields"), tr("Type"),
                              m_toExcel ? tr("Excel Fields") : tr("DataBase File Fields")},
                  {360, 2000, 1000, 2000}, rows, false, 2);
    for (int r = 1; r < m_fields->rows(); ++r) {
        const QString name = m_fields->textMatrix(r, 1);
        // The target column repeats the field's own name, except that PRTMARK gets a blank one in
        // Excel mode. ExportToExcel reads columns 1 and 2 only, so this text does not reach the
        // request.
        m_fields->setTextMatrix(r, 3, m_toExcel && name == QLatin1String("PRTMARK") ? QString() : name);
    }
}

void CExpRecordsDlg::ShowExportRecord(int row)
{
    if (row < 1 || row > m_indexList.size())
        return;
    const qint64 index = m_indexList[row - 1];
    // Counts only the columns that are shown, so skipped ones leave no gap in the preview. With
    // INDEX_, NAME, NAME_CONFIG and PHOTO in the list, NAME goes to preview row 1 and PHOTO to row
    // 2.
    int shown = 0;
    for (int c = 1; c < m_records->cols(); ++c) {
        const QString name = m_records->textMatrix(0, c);
        if (isExtraRow(name) || name == QLatin1String("INDEX_") || name.contains(QLatin1String("_CONFIG")))
            continue;
        ++shown;
        if (m_records->textMatrix(row, c) == QLatin1String("Image")) {
            PreviewCellPicture picture;
            m_database.cardDatabase().LoadBlobData(picture, name, index);
            setPreviewPicture(*m_preview, shown, name, picture.picture());
        } else {
            setPreviewText(*m_preview, shown, name, m_database.GetRecordValue(name, index));
        }
    }
}

void CExpRecordsDlg::OnBnClickedBtnExtraFields()
{
    m_extraFields = m_extra->isChecked();
    BuildFieldsGrid();
}

// Gives the rows just as SelectedGridRows reports them, with no shift to positions in m_indexList;
// the export request carries both lists side by side.
QList<int> CExpRecordsDlg::selectedRows() const
{
    QList<int> rows;
    for (int row : SelectedGridRows(*m_records))
        rows.append(row);
    return rows;
}

// An empty selection, a declined question or the project's own database as target returns with the
// dialog still open. Every other path ends in accept, so the dialog also closes after a dismissed
// file choice and after an export that failed and showed its message.
void CExpRecordsDlg::OnBnClickedBtnExport()
{
    m_chosenRows = selectedRows();
    if (m_chosenRows.isEmpty()) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0064"));
        m_export->setEnabled(true);
        m_cancel->setEnabled(true);
        return;
    }
    BusyState::instance().end();
    if (Prompts::show(PromptKind::Question, QStringLiteral("M0065"), {QString::number(m_chosenRows.size())})
        != PromptButton::Ok)
        return;

    FileOpenRequest request;
    if (m_toExcel) {
        request.defaultExtension = QStringLiteral("xlsx");
        // Folder and name are joined without a separator, so m_projectFolder has to end with one.
        request.initialPath = m_database.m_projectFolder + m_database.m_projectName + QStringLiteral(".xlsx");
        request.filter = tr("Microsoft Excel Files (*.xlsx *.xls)");
    } else {
        request.defaultExtension = QStringLiteral("db");
        request.initialPath = m_database.m_projectFolder + m_database.m_projectName + QStringLiteral(".db");
        request.filter = tr("Database Files (*.db)");
    }
    const QString path = FileDialogs::saveFile(this, request);
    if (!path.isEmpty()) {
        // The card database itself is never a target.
        if (ImportLaunch::isOwnCardDatabase(m_database, path)) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0060"));
            return;
        }
        // Nothing turns the buttons on again after the run, because accept follows on both
        // outcomes.
        m_cancel->setEnabled(false);
        m_export->setEnabled(false);
        const bool done = m_toExcel ? ExportToExcel(path) : ExportToDB(path);
        if (done)
            Prompts::show(PromptKind::Info, QStringLiteral("M0066"));
    }
    accept();
}

std::function<void(int)> CExpRecordsDlg::progressReporter()
{
    // The export runs on a worker: the bar moves on the window's thread.
    QPointer<CTextProgressCtrl> bar(m_progress);
    // The queued call may run after the dialog is gone. It is therefore posted to the application
    // object, which does not go with the dialog, and the QPointer is tested on the GUI thread,
    // where it reads as null once the bar is destroyed.
    return [bar](int percent) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [bar, percent] {
            if (bar)
                bar->message(PBM_SETPOS, WPARAM(percent));
        }, Qt::QueuedConnection);
    };
}

// Everything that comes from widgets is copied into the request before the worker starts, since Qt
// widgets may be used only on the GUI thread. The value callback goes through this dialog's
// database reference, so the dialog must outlive the run.
bool CExpRecordsDlg::ExportToExcel(const QString &path)
{
    RecordExportRequest request;
    for (int r = 1; r < m_fields->rows(); ++r)
        request.fields.append({m_fields->textMatrix(r, 1), m_fields->textMatrix(r, 2)});
    request.extraFields = m_extraFields;
    request.indexList = m_indexList;
    request.selectedRows = m_chosenRows;
    request.projectFolder = m_database.m_projectFolder;
    request.imageFolderName = m_edit->text();
    request.value = [this](const QString &column, qint64 index) { return m_database.GetRecordValue(column, index); };
    request.progress = progressReporter();
    BusyState::instance().begin();
    Status written = Status::success();
    // The lambda captures locals by reference and written is read right after, so this call must
    // not return before the lambda has finished.
    RunOffGuiThread([&] { written = RecordExport::ExportToExcel(path, request, m_database.cardDatabase()); });
    BusyState::instance().end();
    if (!written) {
        Utils::WriteLog(u"CExpRecordsDlg::ExportToExcel", u"FAILED.. %s :: %s", path, written.message());
        Prompts::show(PromptKind::Error, QStringLiteral("EXPORT_WORKBOOK_NOT_WRITTEN"),
                      {QDir::toNativeSeparators(path), written.message()});
        return false;
    }
    return true;
}

// Unlike the Excel export, this one passes no field list, value callback or image folder; the
// database path goes along with the open card database instead.
bool CExpRecordsDlg::ExportToDB(const QString &path)
{
    RecordExportRequest request;
    request.indexList = m_indexList;
    // An emptied list stands for the whole file: with 5 of 5 chosen it is cleared below, with 4 of
    // 5 the four rows stay. It cannot be mistaken for nothing chosen, because the Export click
    // stops at an empty selection.
    request.selectedRows = m_chosenRows;
    request.progress = progressReporter();
    // Every record chosen: the copy is the whole file.
    if (request.selectedRows.size() == m_indexList.size())
        request.selectedRows.clear();
    BusyState::instance().begin();
    Status written = Status::success();
    RunOffGuiThread([&] {
        written = RecordExport::ExportToDB(path, request, m_database.cardDatabase(), m_database.m_databasePath);
    });
    BusyState::instance().end();
    if (!written) {
        Utils::WriteLog(u"CExpRecordsDlg::ExportToDB", u"FAILED.. %s :: %s", path, written.message());
        Prompts::show(PromptKind::Error, QStringLiteral("EXPORT_DB_NOT_WRITTEN"),
                      {QDir::toNativeSeparators(path), written.message()});
        return false;
    }
    return true;
}
