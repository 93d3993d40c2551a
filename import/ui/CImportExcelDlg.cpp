/*
 * Lets the operator match design fields to the columns of an Excel sheet and import the selected
 * rows. readSource reads the workbook on a worker, and SetInfo then shows its first sheet:
 * LoadSpread_IMPORT fills the source grid and the record preview, InitSpread_MATCH the matching
 * grid, whose choices come from the source headers. The source must therefore be loaded before the
 * matches are built, and a change of sheet or headers builds them anew. The run itself is driven
 * by the base class, which calls back runImport once the grids are copied.
 */
#include "CImportExcelDlg.h"

#include "CImportLoadingWnd.h"
#include "ImportLaunch.h"

#include "import/ExcelDateFormats.h"
#include "import/ExcelImport.h"
#include "import/ImagePathSearch.h"
#include "import/ImportSourceFile.h"
#include "import/ui/ImportGridSetup.h"

#include "database/CVantaDB.h"
#include "database/ui/CCellFormatDlg.h"
#include "database/ui/CConcatDlg.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("CImportExcelDlg");

constexpr int kSourceColTwips = 2000;
constexpr int kNumberColTwips = 360;
constexpr int kCardPictureTwips = 1200;

QString logTag(const char16_t *function)
{
    return kTag + QStringLiteral("::") + QString::fromUtf16(function);
}

} // namespace

CImportExcelDlg::CImportExcelDlg(CVantaDB &database, QWidget *parent)
    : CImportDialogBase(kTag, parent), m_database(database), m_images(database.m_projectFolder)
{
    ControlIds::set(this, kDialogId);
    setObjectName(QString::number(kDialogId));
    setWindowTitle(tr("Import Excel"));
    // Creates the grids the two text adapters below refer to, so it has to come first.
    buildControls();
    m_sourceText = std::make_unique<FlexGridText>(*m_source);
    m_matchText = std::make_unique<FlexGridText>(*m_match);
    m_folderDialog = std::make_unique<ImageFolderDialog>(this);
    m_images.setFolderPicker(m_folderDialog.get());
    m_checkDesignFields = [this] { return m_database.CheckVDZFieldInfo(); };
    m_runConcat = [this](const QString &choices) {
        // Emptied first, so that a formula from an earlier use is not handed back as this one's.
        m_database.m_lastConcatenation.clear();
        CConcatDlg dialog(m_database, choices, this);
        return dialog.exec() == QDialog::Accepted ? m_database.m_lastConcatenation : QString();
    };
    m_runFormat = [this](const QString &fields, int bindingCount) -> std::optional<QString> {
        CCellFormatDlg dialog(this);
        dialog.m_fieldList = fields;
        dialog.m_bindingCount = bindingCount;
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.m_result;
    };
}

CImportExcelDlg::~CImportExcelDlg()
{
    // The model is a child of the dialog and is deleted by the base destructor, so it is still
    // alive here.
    FreeSourceOffGuiThread(*m_sourceModel);
}

void CImportExcelDlg::buildControls()
{
    auto named = [this](QWidget *widget, int id) {
        ControlIds::set(widget, id);
        widget->setObjectName(QString::number(id));
        return widget;
    };
    auto *sheetLabel = new QLabel(tr("Sheet"), this);
    m_sheetCombo = new QComboBox(this);
    named(m_sheetCombo, SheetComboId);
    m_sheetCombo->setMinimumContentsLength(16);
    sheetLabel->setBuddy(m_sheetCombo);
    m_tempTitle = new QCheckBox(tr("temp title use"), this);
    named(m_tempTitle, TempTitleId);

    m_source = new SpreadList(this);
    named(m_source, SourceGridId);
    m_sourceModel = new FlexTextModel(this);
    m_source->setGridModel(m_sourceModel);
    m_source->setMinimumSize(520, 260);
    m_fieldCard = new SpreadList(this);
    named(m_fieldCard, FieldCardId);
    m_fieldCard->setMinimumWidth(220);
    m_fieldCard->setEditable(FlexGrid::EditNone);
    m_match = new SpreadList(this);
    named(m_match, MatchGridId);
    m_match->setMinimumHeight(200);
    m_progress = new CTextProgressCtrl(this);
    named(m_progress, ProgressId);

    auto button = [this, &named](const QString &text, int id) {
        auto *b = new QPushButton(text, this);
        named(b, id);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *bindingLoad = button(tr("Binding Load"), BindingLoadId);
    QPushButton *bindingSave = button(tr("Binding Save"), BindingSaveId);
    QPushButton *format = button(tr("Format"), FormatId);
    m_importButton = button(tr("Import"), ImportId);
    m_cancelButton = button(tr("Cancel"), CancelId);

    auto *top = new QHBoxLayout;
    top->addWidget(sheetLabel);
    top->addWidget(m_sheetCombo);
    top->addSpacing(16);
    top->addWidget(m_tempTitle);
    top->addStretch(1);
    auto *grids = new QGridLayout;
    grids->addWidget(m_source, 0, 0);
    grids->addWidget(m_match, 1, 0);
    grids->addWidget(m_fieldCard, 0, 1, 2, 1);
    grids->setColumnStretch(0, 3);
    grids->setColumnStretch(1, 1);
    grids->setRowStretch(0, 3);
    grids->setRowStretch(1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bindingLoad);
    buttons->addWidget(bindingSave);
    buttons->addWidget(format);
    buttons->addStretch(1);
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    initProgressBar();

    // activated comes only from the operator's choice, not from filling the list in SetInfo; it
    // also comes when the same sheet is picked again, which OnSheetChanged ignores.
    connect(m_sheetCombo, &QComboBox::activated, this, [this](int index) { OnSheetChanged(index); });
    // clicked rather than toggled, as LoadSpread_IMPORT clears the box in code and must not set
    // off the exchange of headers.
    connect(m_tempTitle, &QCheckBox::clicked, this, &CImportExcelDlg::OnTempTitleToggled);
    connect(m_importButton, &QPushButton::clicked, this, &CImportExcelDlg::OnBnClickedBtnImport);
    // Ends in the base's reject(), which during a run asks the worker to stop instead of closing.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(format, &QPushButton::clicked, this, &CImportExcelDlg::OnFormat);
    connect(bindingLoad, &QPushButton::clicked, this, [this] {
        OnBindingLoad(*m_matchText, BindingMemCopyMgr::Excel, projectFolder(), projectName());
    });
    connect(bindingSave, &QPushButton::clicked, this, [this] {
        OnBindingSave(*m_matchText, BindingMemCopyMgr::Excel, projectFolder(), projectName());
    });
    connect(m_match, &CVSFlexGrid::beforeEdit, this, &CImportExcelDlg::OnMatchBeforeEdit);
    connect(m_match, &CVSFlexGrid::validateEdit, this, &CImportExcelDlg::OnMatchEditValidate);
    connect(m_match, &CVSFlexGrid::afterEdit, this, &CImportExcelDlg::OnMatchAfterEdit);
    connect(m_source, &CVSFlexGrid::click, this, &CImportExcelDlg::OnSourceGridClick);
    connect(m_source, &CVSFlexGrid::keyDown, this, &CImportExcelDlg::OnSourceGridKeyDown);
}

QString CImportExcelDlg::projectFolder() const
{
    return m_database.m_projectFolder;
}

QString CImportExcelDlg::projectName() const
{
    return m_database.m_projectName;
}

// Returns true on failures too: the reason is kept in m_readStatus and m_refusal, and SetInfo, on
// the dialog's thread, shows it. With false LaunchImportDialog would end without calling SetInfo.
bool CImportExcelDlg::readSource(const QString &path)
{
    // On the loader's worker: no widget is touched here. A file no workbook can be read
    // from (a pipe, a device, one larger than an import reads) is told as such.
    m_refusal = ImportSourceFile::check(path);
    if (m_refusal) {
        m_readStatus = Status::failure(m_refusal->messageKey);
        return true;
    }
    Result<ExcelWorkbookFile> book = ExcelWorkbookFile::load(path);
    if (!book) {
        m_readStatus = book.status();
        return true;
    }
    m_workbook = book.takeValue();
    m_path = path;
    Result<ExcelTextTable> first = m_workbook.readSheet(0);
    m_readStatus = first.status();
    if (first)
        m_firstSheet = first.takeValue();
    return true;
}

bool CImportExcelDlg::SetInfo(const QString &path)
{
    Utils::WriteLog(logTag(u"SetInfo"), u"START");
    Utils::WriteLog(logTag(u"SetInfo"), u"strExt = %s", path.mid(path.lastIndexOf(u'.') + 1).toLower());
    m_images.openSource(path);
    if (!m_readStatus || !m_readStatus->ok() || !m_firstSheet) {
        Utils::WriteLog(logTag(u"SetInfo"), u"FAILED..OPEN EXCEL %s",
                        m_readStatus ? m_readStatus->message() : QString());
        if (m_refusal)
            Prompts::show(*m_refusal);
        else
            Prompts::show(PromptKind::Error, QStringLiteral("M0099"));
        return false;
    }
    Utils::WriteLog(logTag(u"OnInitDialog"), u"START");
    {
        const QSignalBlocker quiet(m_sheetCombo);
        m_sheetCombo->clear();
        m_sheetCombo->addItems(m_workbook.sheetNames());
        m_sheetCombo->setCurrentIndex(0);
    }
    // Counted from 1, while the combo box and the workbook count from 0: sheet 1 is combo entry 0.
    m_sheetIndex = 1;
    if (!m_checkDesignFields || !m_checkDesignFields()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0034"));
        return false;
    }
    // The table is moved out, so the optional is reset afterwards; the matches follow because they
    // take their choices from the headers loaded here.
    LoadSpread_IMPORT(std::move(*m_firstSheet));
    m_firstSheet.reset();
    Utils::WriteLog(logTag(u"OnInitDialog"), u"Success LoadSpread_IMPORT");
    InitSpread_MATCH();
    return true;
}

// Gives no value when the guard reports that the read did not go through, or when the sheet cannot
// be read; the latter is told here with M0099.
std::optional<ExcelTextTable> CImportExcelDlg::readSheetShowingProgress(int index)
{
    std::optional<Result<ExcelTextTable>> read;
    // A later sheet is read as the first was: a sheet too large for the memory is told so.
    if (!CImportLoadingGuard(this).runWithinMemory(m_path, [&] { read.emplace(m_workbook.readSheet(index)); }))
        return std::nullopt;
    if (!read || !read->ok()) {
        Utils::WriteLog(logTag(u"LoadExcel"), u"FAIL %s", read ? read->message() : QString());
        Prompts::show(PromptKind::Error, QStringLiteral("M0099"));
        return std::nullopt;
    }
    return read->takeValue();
}

void CImportExcelDlg::clearSourceGrid()
{
    m_source->setRows(1);
    m_source->setCols(1);
    m_source->setColDataType(0, FlexGrid::DataString);
}

void CImportExcelDlg::LoadSpread_IMPORT(ExcelTextTable table)
{
    Utils::WriteLog(logTag(u"LoadSpread_IMPORT"), u"START");
    Utils::WriteLog(logTag(u"LoadExcel"), u"SHEET NAME = %s", m_sheetCombo->currentText());
    Utils::WriteLog(logTag(u"LoadExcel"), u"m_iMaxCol = %d, m_iMaxRow = %d", table.columnCount(),
                    table.rowCount());
    // The grid keeps at least one row and one column: an empty sheet becomes 1 by 1 with no fixed
    // row, while a sheet of 5 rows has row 0 as its fixed header and rows 1 to 4 as records.
    const int rows = std::max(1, table.rowCount());
    const int columns = std::max(1, table.columnCount());
    const int fixedRows = table.rowCount() > 0 ? 1 : 0;
    SpreadList &grid = *m_source;
    grid.setRedraw(false);
    grid.clear();
    // The grid shows the sheet's texts where the reader left them.
    m_sourceModel->setSource(std::make_shared<SheetTextSource>(std::move(table)), rows, columns);
    m_sourceModel->setFirstNumberedRow(fixedRows);
    grid.setFixedRows(fixedRows);
    grid.setFixedCols(1);
    for (int c = 0; c < grid.cols(); ++c) {
        grid.setColDataType(c, FlexGrid::DataString);
        grid.setColWidth(c, c == 0 ? kNumberColTwips : kSourceColTwips);
    }
    grid.SetRowCount(rows);
    grid.setEditable(FlexGrid::EditNone);
    grid.setRedraw(true);

    // The generic names belong to this sheet only.
    m_tempTitle->setChecked(false);
    m_genericTitles.clear();
    // Entry i - 1 belongs to column i: column 1 gets TEMP_0, column 3 gets TEMP_2.
    // OnTempTitleToggled relies on this offset.
    for (int i = 1; i < grid.cols(); ++i)
        m_genericTitles.append(QStringLiteral("TEMP_%1").arg(i - 1));

    ImportGridSetup::setupPreview(*m_fieldCard, tr("Excel Fields"), grid.cols());

    // The whole sheet is selected at the start, so that an import without a further choice takes
    // every record; a sheet with only its header selects nothing.
    if (grid.rows() > 1)
        grid.select(1, 1, grid.rows() - 1, grid.cols() - 1);
    SetSpread_EXCEL(1);
}

void CImportExcelDlg::SetSpread_EXCEL(int row)
{
    Utils::WriteLog(logTag(u"SetSpread_EXCEL"), u"START");
    SpreadList &card = *m_fieldCard;
    card.updateGeometry();
    card.setColWidth(0, card.clientWidth() / 20 * 20);
    for (int k = 1; k < m_source->cols(); ++k) {
        // Column 1 has its name row at 1 and its picture cell at 2, column 2 at 4 and 5, column 3
        // at 7 and 8.
        const int nameRow = 3 * k - 2;
        const QString name = m_source->textMatrix(0, k);
        // A row past the end gives empty values, so a sheet without records still shows its column
        // names.
        const QString value = row < m_source->rows() ? m_source->textMatrix(row, k) : QString();
        ImportGridSetup::setPreviewText(card, k, name, value);
        if (IsImageFileName(value)) {
            card.setRowHeight(nameRow + 1, kCardPictureTwips);
            const QString path = m_images.ResolveImagePath(value.trimmed(), true);
            if (!path.isEmpty()) {
                // SetCellPicture works on the current cell, so that is moved first, and the
                // selection this leaves is dropped at the end.
                card.setCurrentCell(nameRow + 1, 0);
                card.SetCellPicture(path);
            }
        }
    }
    card.dropSelection();
}

// Both lists of choices are taken from the headers as they stand now, so this has to run again
// after a change of sheet or titles.
void CImportExcelDlg::InitSpread_MATCH()
{
    SpreadList &grid = *m_match;
    m_sourceChoices = SourceChoiceList(*m_sourceText);
    m_concatChoices = ConcatChoiceList(*m_sourceText);

    QList<FieldRow> rows = ImportGridSetup::designFieldRows(m_database, ImportGridSetup::RowFilter::TableColumns);
    rows.append(ImportGridSetup::printMarkRow());
    rows.append(ImportGridSetup::printInfoRow());
    // Every picture column of the table has its settings column, whatever its name.
    QStringList tableColumns;
    for (const TableFieldEntry &column : std::as_const(m_database.m_tableFields))
        tableColumns.append(column.name);
    // A picture field PHOTO that is a column of the table adds a text row named PHOTO plus
    // ConfigSuffix; a binding to a name the table lacks adds none.
    for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
        if (binding.kind == 11 && tableColumns.contains(binding.tableField))
            rows.append({binding.tableField + ExcelKinds::ConfigSuffix, ExcelKinds::String, true});
    }
    ImportGridSetup::fillFieldGrid(grid, {QString(), tr("DB Fields"), tr("Type"), tr("Matched Fields"), tr("Excel Fields")},
                                   {360, 2000, 1000, 2000, 2000}, rows, true, 2);
    grid.setRedraw(false);
    // Column 4 is where the operator picks a header; column 1 has the design field, column 2 its
    // type and column 3 the accepted match.
    grid.setColComboList(4, m_sourceChoices);
    grid.setEditable(FlexGrid::EditKeyboardMouse);
    // Fitted to their texts only where the shown grid is too narrow for the columns.
    if (grid.isVisible() && grid.clientWidth() / 20 < grid.GetTotalColWidth())
        grid.autoSize(1, 4);
    grid.dropSelection();
    grid.setRedraw(true);
}

void CImportExcelDlg::OnSheetChanged(int comboIndex)
{
    const int chosen = comboIndex + 1;
    if (chosen == m_sheetIndex || isImportRunning())
        return;
    m_sheetIndex = chosen;
    // When the sheet cannot be read an empty table is loaded instead, so the rows of the previous
    // sheet do not stay under the newly chosen name.
    std::optional<ExcelTextTable> table = readSheetShowingProgress(m_sheetIndex - 1);
    clearSourceGrid();
    LoadSpread_IMPORT(table ? std::move(*table) : ExcelTextTable());
    InitSpread_MATCH();
    if (m_source->rows() > 1)
        m_source->select(1, 1, m_source->rows() - 1, m_source->cols() - 1);
}

// Exchanges the headers with the stored names, so the next toggle brings them back: with Name over
// column 1, the header becomes TEMP_0 and the list holds Name, then the reverse.
void CImportExcelDlg::OnTempTitleToggled()
{
    if (isImportRunning())
        return;
    for (int i = 1; i < m_source->cols() && i - 1 < m_genericTitles.size(); ++i) {
        const QString header = m_source->textMatrix(0, i);
        m_source->setTextMatrix(0, i, m_genericTitles[i - 1]);
        m_genericTitles[i - 1] = header;
    }
    InitSpread_MATCH();
    const int current = m_source->row();
    SetSpread_EXCEL(current > 0 ? current : 1);
}

void CImportExcelDlg::OnFormat()
{
    if (isImportRunning() || !m_runFormat)
        return;
    // The choices without "CONCAT" (and its separator).
    QString fields = m_sourceChoices;
    // Right only while the Concat entry stands last in m_sourceChoices.
    fields.chop(ExcelKinds::Concat.size() + 1);
    const std::optional<QString> list = m_runFormat(fields, int(m_database.m_bindings.size()));
    if (list)
        SetFormatList(int(ParseColumnFormatList(*list).size()), *list);
}

void CImportExcelDlg::SetFormatList(int count, const QString &list)
{
    if (count == 0 || m_sheetCombo->currentText().isEmpty())
        return;
    Utils::WriteLog(logTag(u"SetFormatList"), u"CHOOSE EXCEL SHEET = %s", m_sheetCombo->currentText());
    struct Entry
    {
        int column;
        int formatId;
    };
    std::vector<Entry> entries;
    // The names are resolved to columns once, before the walk over the rows, and against the
    // current headers, generic ones included.
    for (const ColumnFormat &format : ParseColumnFormatList(list)) {
        // A name that is no header of this sheet has no column to rewrite.
        const int column = FindSourceColumn(*m_sourceText, format.column);
        if (column > 0)
            entries.push_back({column, format.formatId});
    }
    for (int r = 1; r < m_source->rows(); ++r) {
        for (const Entry &entry : entries) {
            // Taken from the workbook, not the grid, so a second format is applied to the cell's
            // own text instead of the result of the first.
            const QString text = m_workbook.plainCellText(m_sheetIndex - 1, r, entry.column);
            if (const std::optional<QString> formatted = FormatCellByFormatId(entry.formatId, text))
                m_source->setTextMatrix(r, entry.column, *formatted);
        }
    }
    const int current = m_source->row();
    SetSpread_EXCEL(current > 0 ? current : 1);
}

// The grid as a whole is editable, so the columns other than the drop-down are refused here, and
// during a run that one too.
void CImportExcelDlg::OnMatchBeforeEdit(int, int col, bool *cancel)
{
    if (isImportRunning() || col != 4)
        *cancel = true;
}

// Settles what column 3 shows for the entry picked in column 4: a formula for the Concat entry,
// nothing for a refused kind, otherwise the trimmed name.
void CImportExcelDlg::OnMatchEditValidate(int row, int col, bool *cancel)
{
    if (isImportRunning()) {
        *cancel = true;
        return;
    }
    const QString text = m_match->editText();
    if (text == ExcelKinds::Concat) {
        const QString formula = m_runConcat ? m_runConcat(m_concatChoices) : QString();
        if (!formula.isEmpty())
            m_match->setTextMatrix(row, 3, formula);
        return;
    }
    // Column 2 holds the design field's type, against which the chosen source is checked.
    if (!CheckSourceKind(*m_sourceText, m_match->textMatrix(row, 2), text)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
        // Back to the list's first entry, the blank, and nothing matched.
        *cancel = true;
        m_match->setTextMatrix(row, col, QStringLiteral(" "));
        m_match->setTextMatrix(row, 3, QString());
        return;
    }
    // The blank entry matches nothing.
    m_match->setTextMatrix(row, 3, text.trimmed());
}

void CImportExcelDlg::OnMatchAfterEdit(int row, int col)
{
    if (!isImportRunning())
        m_match->CommitEditText(row, col);
}

void CImportExcelDlg::OnSourceGridClick()
{
    if (!isImportRunning() && m_source->row() > 0)
        SetSpread_EXCEL(m_source->row());
}

void CImportExcelDlg::OnSourceGridKeyDown(int *key, int)
{
    if (isImportRunning()) {
        *key = 0;
        return;
    }
    // With 10 grid rows, Down on row 9 stays at 9 and Up on row 1 stays at 1, so the preview does
    // not run onto the header or past the end.
    if ((*key == Qt::Key_Up || *key == Qt::Key_Down) && m_source->row() > 0) {
        // The key moves the current row after this handler: show where it lands.
        const int next = std::clamp(m_source->row() + (*key == Qt::Key_Up ? -1 : 1), 1, m_source->rows() - 1);
        SetSpread_EXCEL(next);
    }
}

// Gives the record rows the base confirms and the worker then imports: ascending, without repeats
// and without the header.
std::vector<int> CImportExcelDlg::selectedSourceRows() const
{
    std::vector<int> rows = SelectedGridRows(*m_source);
    // A selection the grid reports but cannot list takes every row.
    if (rows.empty() && m_source->selectedRows() > 0) {
        // Listed one by one so that the confirmation names the number of records; the header is
        // left out.
        for (int r = 1; r < m_source->rows(); ++r)
            rows.push_back(r);
    }
    // std::unique drops only neighbouring repeats, hence the sort first: 5, 0, 2, 2 becomes 0, 2,
    // 5 and then 2, 5 once the header row is removed.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](int r) { return r < 1; }), rows.end());
    return rows;
}

// Called on the worker. It reads m_snapshot and m_selectedRows, which the dialog's thread leaves
// alone until the join, and fills m_committed, which finishRun reads after it.
bool CImportExcelDlg::runImport()
{
    ExcelImportRun run{m_database.cardDatabase(), m_runState, m_errors, m_images,
                       [this] { return m_database.CheckDBFieldInfo(); }, {}};
    return ImportFromExcel(m_snapshot, m_snapshot.sourceColumnCount(), m_selectedRows, run, m_committed);
}

// One object serves as both dialog and source. The refresh is arranged before the launch because
// finishRun needs it within the modal run; the return value is 0 when the workbook could not be
// shown.
int LaunchExcelImport(CVantaDB &database, const QString &path, QWidget *parent)
{
    CImportExcelDlg dialog(database, parent);
    ImportLaunch::refreshAfterImport(dialog, database);
    return LaunchImportDialog(dialog, dialog, path);
}
