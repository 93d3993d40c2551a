#include "CVantaDBMainView.h"

#include "DatabaseViewHost.h"
#include "RecordGridView.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"
#include "database/RecordFilterText.h"
#include "database/RecordPaging.h"

#include "database/RecordWindowLoader.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ClipboardText.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/MenuBuilder.h"
#include "foundation/controls/ui/ServedGrid.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/TextLookup.h"

#include "platform/win/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace DatabaseConstants;

namespace {

constexpr int kValueLimit = 1023;
constexpr int kMaxSequenceFields = 10;
constexpr int kRightButton = 2;

const QString kPictureFilter =
    u"Image Files (*.jpg *.jpeg *.jpe *.gif *.bmp *.png);;All Files (*)"_s;

// The record view of the page: the grid side, with the page's filter combos.
class PageRecordView : public RecordGridView
{
public:
    PageRecordView(SpreadList &grid, CVantaDB &db, CVantaDBMainView &page) : RecordGridView(grid, db), m_page(page) {}
    void initFilterCombos() override { m_page.InitFilterCombos(); }

private:
    CVantaDBMainView &m_page;
};

QComboBox *makeCombo(QWidget *parent, int id)
{
    auto *combo = new QComboBox(parent);
    ControlIds::set(combo, id);
    combo->setMinimumContentsLength(6);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

} // namespace

int CVantaDBMainView::frameCommandOf(int popupCommand)
{
    switch (popupCommand) {
    case PopupAddCard:
        return 1166;
    case PopupModifyCard:
        return 1168;
    case PopupDeleteCard:
        return 1167;
    default:
        return 0;
    }
}

CVantaDBMainView::CVantaDBMainView(CVantaDB &db, DatabaseViewHost *host, QWidget *parent)
    : QWidget(parent), m_db(db), m_host(host)
{
    ControlIds::set(this, kDialogId);
    setObjectName(u"RecordGridPage"_s);
    m_strip = new QFrame(this);
    ControlIds::set(m_strip, StripId);
    m_strip->setFrameShape(QFrame::StyledPanel);
    m_filterLabel = new QLabel(this);
    ControlIds::set(m_filterLabel, FilterLabelId);
    m_conjunction = makeCombo(this, ConjunctionId);
    m_field = makeCombo(this, FieldId);
    m_operator = makeCombo(this, OperatorId);
    m_value = new QLineEdit(this);
    ControlIds::set(m_value, ValueId);
    m_filterText = new QLineEdit(this);
    ControlIds::set(m_filterText, FilterTextId);
    m_add = new QPushButton(this);
    ControlIds::set(m_add, AddId);
    m_apply = new QPushButton(this);
    ControlIds::set(m_apply, ApplyId);
    for (QPushButton *button : {m_add, m_apply})
        button->setAutoDefault(false);
    m_grid = new SpreadList(this);
    ControlIds::set(m_grid, GridId);
    m_grid->setObjectName(u"RecordGrid"_s);
    m_view = std::make_unique<PageRecordView>(*m_grid, db, *this);
    // The page decides loads from the top row's movement, not the model's asking.
    m_view->stopModelPaging();
    m_menuRunner = [](QMenu &menu, const QPoint &at) {
        const QAction *chosen = menu.exec(at);
        return chosen ? chosen->data().toInt() : 0;
    };

    m_pagingTimer.setSingleShot(true);
    m_pagingTimer.setInterval(RecordPaging::kPauseMs);
    connect(&m_pagingTimer, &QTimer::timeout, this, &CVantaDBMainView::OnPagingTimer);
    // A page read must not run while an open or save has the card database closed.
    OffGuiThread::holdBackTimer(&m_pagingTimer);
    // The operator looks through the records while a write waits for the disk.
    ServedGrid::serveWhileWaiting(m_grid);
    connect(m_add, &QPushButton::clicked, this, &CVantaDBMainView::OnBnClickedAdd);
    connect(m_apply, &QPushButton::clicked, this, &CVantaDBMainView::OnBnClickedApply);
    connect(m_grid, &CVSFlexGrid::click, this, &CVantaDBMainView::OnGridClick);
    connect(m_grid, &CVSFlexGrid::dblClick, this, &CVantaDBMainView::OnGridDblClick);
    connect(m_grid, &CVSFlexGrid::keyDown, this, &CVantaDBMainView::OnGridKeyDown);
    connect(m_grid, &CVSFlexGrid::mouseUp, this, [this](int button, int, double, double) { OnGridMouseUp(button); });
    connect(m_grid, &CVSFlexGrid::afterScroll, this,
            [this](int oldTop, int, int newTop, int) { OnGridAfterScroll(oldTop, newTop); });
    connect(m_grid, &CVSFlexGrid::validateEdit, this, [this](int row, int col, bool *) { OnGridValidateEdit(row, col); });
    connect(m_grid, &CVSFlexGrid::afterEdit, this, &CVantaDBMainView::OnGridAfterEdit);
    // A picture cell is changed by its double click's question and chooser only: the
    // grid's own editor would put a text where the picture is. No edit starts while a
    // write is waited for (a click on the current cell opens its editor a moment later).
    connect(m_grid, &CVSFlexGrid::beforeEdit, this, [this](int, int col, bool *cancel) {
        *cancel = *cancel || isPictureColumn(col) || OffGuiThread::waiting();
    });
    connect(m_grid, &CVSFlexGrid::afterUserResize, this, [this](int, int) { SaveColumnWidths(); });

    Utils::WriteLog(u"CVantaDBMainView::OnInitDialog", u"START");
    refreshTexts();
    ClearGrid();
}

CVantaDBMainView::~CVantaDBMainView()
{
    // The grid gives its model back while the record view goes: no event of it may
    // reach this half-destroyed page.
    disconnect(m_grid, nullptr, this, nullptr);
    m_view.reset();
    m_pagingTimer.stop();
}

void CVantaDBMainView::refreshTexts()
{
    m_filterLabel->setText(Utils::GetMsgString(u"W0009"));
    m_add->setText(Utils::GetMsgString(u"W0007"));
    m_apply->setText(Utils::GetMsgString(u"W0008"));
    m_filterLabel->adjustSize();
    for (QPushButton *button : {m_add, m_apply})
        button->resize(button->sizeHint());
    layoutStrip();
}

void CVantaDBMainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutStrip();
}

void CVantaDBMainView::layoutStrip()
{
    // The record window's page height follows the page.
    m_db.m_pageHeight = height();
    const int right = width();
    if (right <= 0)
        return;
    const int buttonHeight = std::max(m_add->sizeHint().height(), m_value->sizeHint().height());
    const QSize add(m_add->sizeHint().width(), buttonHeight);
    const QSize apply(m_apply->sizeHint().width(), buttonHeight);
    const int comboWidth = std::max({m_conjunction->sizeHint().width(), m_field->sizeHint().width(),
                                     m_operator->sizeHint().width(), 80});
    // The label sits at 20; the controls start at 72, or after a longer caption.
    const int left = std::max(72, 20 + m_filterLabel->sizeHint().width() + 6);
    // Geometry is worked out left to right and mirrored for a right-to-left page.
    const auto place = [this](QWidget *control, const QRect &at) {
        control->setGeometry(QStyle::visualRect(layoutDirection(), rect(), at));
    };
    const QRect addAt(right - add.width() - 4, 1, add.width(), add.height());
    const QRect conjunctionAt(left, 1, comboWidth, add.height());
    const QRect applyAt(right - apply.width() - 4, apply.height() + 4, apply.width(), apply.height());
    const QRect fieldAt(conjunctionAt.right() + 2, 1, comboWidth, add.height());
    const QRect operatorAt(fieldAt.right() + 2, 1, comboWidth, add.height());
    const int valueX = operatorAt.right() + 2;
    place(m_add, addAt);
    place(m_conjunction, conjunctionAt);
    place(m_apply, applyAt);
    place(m_field, fieldAt);
    place(m_operator, operatorAt);
    place(m_value, QRect(valueX, 1, std::max(0, applyAt.x() - 1 - valueX), add.height()));
    place(m_filterText, QRect(left, apply.height() + 4, std::max(0, applyAt.x() - 1 - left), add.height()));
    const int stripHeight = add.height() + apply.height() + 9;
    m_strip->setGeometry(-1, -2, right + 2, stripHeight);
    m_grid->setGeometry(-1, stripHeight - 2, right + 2, std::max(0, height() - stripHeight));
    const QSize label = m_filterLabel->sizeHint();
    place(m_filterLabel, QRect(20, std::max(0, stripHeight / 2 - label.height() / 2 - 2), label.width(), label.height()));
    m_strip->lower();
}

void CVantaDBMainView::ClearGrid()
{
    clearSuppressClick();
    m_pagingTimer.stop();
    InitGridHeader();
    m_conjunction->clear();
    m_field->clear();
    m_operator->clear();
    m_value->clear();
    m_filterText->clear();
    m_db.ClearFieldGrid();
}

void CVantaDBMainView::InitGridHeader()
{
    m_view->InitGridHeader();
    m_grid->setSelectionMode(FlexGrid::SelectionListBox);
    m_grid->setEditable(FlexGrid::EditKeyboardMouse);
}

void CVantaDBMainView::InitFilterCombos()
{
    m_field->clear();
    m_field->addItems(RecordFilterText::filterFields(m_db.m_bindings));
    m_operator->clear();
    m_operator->addItems(RecordFilterText::operatorWords());
    m_conjunction->clear();
    m_conjunction->addItems(RecordFilterText::conjunctionWords());
    for (QComboBox *combo : {m_field, m_operator, m_conjunction})
        combo->setCurrentIndex(-1);
    m_value->clear();
    m_value->setEnabled(true);
}

void CVantaDBMainView::SaveSelection()
{
    m_view->saveSelection();
}

void CVantaDBMainView::RestoreSelection()
{
    m_view->restoreSelection();
}

bool CVantaDBMainView::isEditing() const
{
    return m_grid->isEditing();
}

void CVantaDBMainView::CopyCellText()
{
    if (isEditing())
        Utils::SetClipboardText(m_grid->editText().mid(m_grid->editSelStart(), m_grid->editSelLength()));
    else
        Utils::SetClipboardText(m_grid->text());
}

void CVantaDBMainView::DeleteCellText()
{
    if (isEditing())
        m_grid->setEditSelText(QString());
    else
        m_grid->setText(QString());
}

bool CVantaDBMainView::isLoading() const
{
    return m_db.loader().isLoading();
}

void CVantaDBMainView::showRecord(int row, int select)
{
    // A row chosen while an operator's write holds the card connection on a worker: the
    // pane's reads would keep the window waiting for the write's commit. The grid follows
    // at once; the pane shows its current row once the write is over.
    if (m_db.operatorWriteUnderWay() && OffGuiThread::waiting()) {
        // The row is the current one already: a reload after the write keeps it.
        if (row >= kFirstRecordRow)
            m_db.m_currentRow = row;
        if (!m_showAfterWrite)
            m_showAfterWrite = OffGuiThread::deferWhileWaiting([view = QPointer<CVantaDBMainView>(this)] {
                if (view)
                    view->showAfterWrite();
            });
        return;
    }
    if (m_host)
        m_host->showRecord(row, select);
}

void CVantaDBMainView::showAfterWrite()
{
    // The write may have started a page read (a mark's rows read again): the row is shown
    // once its records are in.
    if (isLoading()) {
        QTimer::singleShot(kShowAfterLoadMs, this, [this] { showAfterWrite(); });
        return;
    }
    m_showAfterWrite = false;
    showRecord(m_grid->row(), 0);
}

void CVantaDBMainView::showCurrentRecord()
{
    if (!isLoading())
        showRecord(m_grid->row(), 0);
}

void CVantaDBMainView::dropSelection()
{
    m_grid->SetIsSelected(-1, false);
    m_db.ClearFieldGrid();
    m_db.ResetPreview();
}

void CVantaDBMainView::OnGridClick()
{
    if (m_suppressClick) {
        clearSuppressClick();
        // Swallowed as a command, the click may still have made another row current.
        showCurrentRecord();
        return;
    }
    const int row = m_grid->mouseRow();
    const int col = m_grid->mouseCol();
    if (isLoading() || row < 0 || col < 0) {
        dropSelection();
        return;
    }
    // While a write is waited for, a click on the header rows (a sort, a reload) does
    // nothing; the records' rows go on showing their records.
    if (OffGuiThread::waiting() && row < kFirstRecordRow && col >= kFirstFieldColumn)
        return;
    BusyState::instance().begin();
    if (row >= kFirstRecordRow || col < kFirstFieldColumn) {
        showRecord(row, 0);
    } else {
        const int binding = col - kFirstFieldColumn;
        if (binding < m_db.m_bindings.size()) {
            if (m_db.m_bindings[binding].kind == 11)
                Prompts::show(PromptKind::Error, u"M0018"_s);
            else if (m_db.m_bindings[binding].kind == 10)
                cycleSort(binding, row);
        }
    }
    BusyState::instance().end();
}

void CVantaDBMainView::cycleSort(int binding, int headerRow)
{
    QList<BindingEntry> &bindings = m_db.m_bindings;
    const int state = (bindings[binding].sortState + 1) % 3;
    for (BindingEntry &entry : bindings)
        entry.sortState = 0;
    bindings[binding].sortState = state;
    m_db.RebuildBindingTable();
    if (!bindings.isEmpty() && m_host)
        m_host->setRibbonState(3);
    // A header row as the current row: the reload starts from the first record.
    m_db.m_currentRow = headerRow;
    m_db.ShowBindingInGrid();
    m_db.LoadDBData();
    showRecord(m_db.m_currentRow, 0);
}

bool CVantaDBMainView::isPictureColumn(int col) const
{
    const int binding = col - kFirstFieldColumn;
    return binding >= 0 && binding < m_db.m_bindings.size() && m_db.m_bindings[binding].kind == 11;
}

void CVantaDBMainView::OnGridDblClick()
{
    if (isLoading()) {
        dropSelection();
        return;
    }
    const int row = m_grid->row();
    const int col = m_grid->col();
    if (row < kFirstRecordRow || col < kFirstFieldColumn)
        return;
    const int binding = col - kFirstFieldColumn;
    if (!isPictureColumn(col)) {
        // Any other column edits in place.
        m_grid->setSelectionMode(FlexGrid::SelectionListBox);
        m_grid->setEditable(FlexGrid::EditKeyboardMouse);
        return;
    }
    const qint64 index = m_db.GetRecordIndex(row);
    if (m_db.HasRecordRow(row) && m_db.RecordHasPicture(m_db.m_bindings[binding].tableField, index)
        && Prompts::show(PromptKind::Question, u"M0133"_s) == PromptButton::Ok) {
        m_db.EditRecordCell(row, col, QString());
        return;
    }
    const QString path = FileDialogs::openFile(this, {QString(), QString(), QString(), kPictureFilter});
    if (!path.isEmpty())
        m_db.EditRecordCell(row, col, path);
}

void CVantaDBMainView::OnGridKeyDown(int *key, int)
{
    int row = m_grid->row();
    switch (*key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    default:
        return;
    }
    // Row 1 and the row count hold no record: the pane is emptied for them.
    row = std::clamp(row, 1, m_grid->rows());
    showRecord(row, 0);
}

void CVantaDBMainView::OnGridMouseUp(int button)
{
    if (button != kRightButton)
        return;
    // The right button made its row current: the pane shows the record the menu's
    // commands act on, as after a click.
    showCurrentRecord();
    // The click that closes the menu from outside is the menu's: its press is not passed
    // on to the grid, and its release, should it reach the grid, is swallowed below.
    m_suppressClick = true;
    QMenu menu(this);
    menu.setAttribute(Qt::WA_NoMouseReplay);
    const int layout[] = {PopupAddCard, PopupModifyCard, PopupDeleteCard, 0, PopupMarkPrinted, PopupClearPrinted, 0,
                          PopupSaveCardImages};
    for (const int id : layout) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction *action = Utils::AppendMenuText(&menu, id);
        const int frameCommand = frameCommandOf(id);
        if (action && frameCommand != 0)
            action->setEnabled(m_host && m_host->frameCommandEnabled(frameCommand));
    }
    const int chosen = m_menuRunner ? m_menuRunner(menu, QCursor::pos()) : 0;
    if (chosen != 0) {
        OnPopupCommand(chosen);
        return;
    }
    // Closed without a command (Escape, a click elsewhere): a release still on its way is
    // the closing click's, and the next press begins a click of the operator's.
    if (m_suppressClick)
        qApp->installEventFilter(this);
}

bool CVantaDBMainView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        clearSuppressClick();
    return QWidget::eventFilter(watched, event);
}

void CVantaDBMainView::clearSuppressClick()
{
    m_suppressClick = false;
    qApp->removeEventFilter(this);
}

void CVantaDBMainView::OnPopupCommand(int command)
{
    switch (command) {
    case PopupAddCard:
    case PopupModifyCard:
    case PopupDeleteCard:
        if (m_host && m_host->frameCommandEnabled(frameCommandOf(command))) {
            BusyState::instance().begin();
            m_host->runFrameCommand(frameCommandOf(command));
            BusyState::instance().end();
        }
        break;
    case PopupMarkPrinted:
    case PopupClearPrinted:
        if (Prompts::show(PromptKind::Question, command == PopupMarkPrinted ? u"M0049"_s : u"M0048"_s)
            == PromptButton::Ok)
            m_db.MarkSelectedRecords(command == PopupMarkPrinted ? 1 : 0);
        break;
    case PopupSaveCardImages:
        BusyState::instance().begin();
        m_db.SaveSelectedPreviews();
        BusyState::instance().end();
        break;
    default:
        break;
    }
    clearSuppressClick();
}

void CVantaDBMainView::OnGridAfterScroll(int oldTopRow, int newTopRow)
{
    m_oldTopRow = oldTopRow;
    m_newTopRow = newTopRow;
    m_db.m_loadAbort = true;
    m_db.m_loadAbort = false;
    m_pagingTimer.start();
}

void CVantaDBMainView::OnPagingTimer()
{
    m_pagingTimer.stop();
    // The top row as it stands now, read here on the GUI thread.
    const int top = m_grid->topRow();
    const std::optional<RecordWindow> window = RecordPaging::nextWindow(
        m_oldTopRow, m_newTopRow, top, {m_db.m_record_begin_index.load(), m_db.m_record_end_index.load()});
    if (!window)
        return;
    clearSuppressClick();
    m_db.requestWindow(*window);
}

void CVantaDBMainView::OnGridValidateEdit(int row, int col)
{
    m_oldCellText = m_grid->textMatrix(row, col);
}

void CVantaDBMainView::OnGridAfterEdit(int row, int col)
{
    QString text = m_grid->editText();
    m_grid->CommitEditText(row, col);
    const int binding = col - kFirstFieldColumn;
    if (binding >= 0 && binding < m_db.m_bindings.size()) {
        const QString column = m_db.m_bindings[binding].tableField;
        int position = 0;
        for (int i = 0; i < m_db.m_tableFields.size(); ++i)
            if (m_db.m_tableFields[i].name == column)
                position = i;
        if (position < m_db.m_tableFields.size()) {
            TableFieldEntry &entry = m_db.m_tableFields[position];
            entry.value = text.left(kValueLimit);
            if (m_db.TrimBarcodeValue(position) == 0) {
                Prompts::show(PromptKind::Error, u"M0014"_s);
                text = entry.value;
                m_grid->setTextMatrix(row, col, text);
            }
            entry.value.clear();
        }
    }
    if (text == m_oldCellText)
        return;
    if (!CheckSeqCount(row, col, text)) {
        m_grid->setTextMatrix(row, col, m_oldCellText);
        return;
    }
    if (m_db.EditRecordCell(row, col, text))
        showRecord(row, 0);
    else // the record keeps its value: the cell shows it again
        m_grid->setTextMatrix(row, col, m_oldCellText);
}

bool CVantaDBMainView::CheckSeqCount(int row, int col, const QString &text)
{
    const QString mark = u"=SEQ"_s;
    if (!text.contains(mark))
        return true;
    if (!m_db.ParseSEQ(text)) {
        Prompts::show(PromptKind::Error, u"M0014"_s);
        return false;
    }
    int others = 0;
    for (int c = 2; c < m_grid->cols(); ++c)
        if (c != col && m_grid->textMatrix(row, c).contains(mark))
            ++others;
    if (others >= kMaxSequenceFields) {
        Prompts::show(PromptKind::Error, u"M0004"_s);
        return false;
    }
    return true;
}

void CVantaDBMainView::SaveColumnWidths()
{
    QStringList widths;
    for (int i = 0; i < m_db.m_bindings.size(); ++i) {
        m_db.m_bindings[i].columnWidth = m_grid->colWidth(i + kFirstFieldColumn) / 20;
        widths.append(QString::number(m_db.m_bindings[i].columnWidth));
    }
    m_db.m_colWidths = widths.join(u'|');
    // The write waits for the disk: a worker's, the window served meanwhile.
    if (!m_db.m_projectFilePath.isEmpty())
        RunOffGuiThread([path = m_db.m_projectFilePath, widths = m_db.m_colWidths] {
            IniFile(path).writeString(kSectionBind, kKeyColWidths, widths);
        });
}

void CVantaDBMainView::OnBnClickedAdd()
{
    const RecordFilterText::Build built =
        RecordFilterText::addCondition(m_filterText->text(), m_conjunction->currentText(), m_field->currentText(),
                                       m_operator->currentText(), m_value->text());
    if (!built.error.isEmpty()) {
        Prompts::show(PromptKind::Error, built.error);
        return;
    }
    if (!built.changed)
        return;
    m_filterText->setText(built.text);
    setFocus();
}

void CVantaDBMainView::OnBnClickedApply()
{
    if (m_db.HasFilteredRecords())
        ApplyFilter();
}

bool CVantaDBMainView::ApplyFilter()
{
    const RecordFilterText::Parse parsed = RecordFilterText::parse(m_filterText->text(), m_db.m_bindings);
    if (!parsed.error.isEmpty()) {
        Prompts::show(PromptKind::Error, parsed.error);
        return false;
    }
    Utils::WriteLog(u"CVantaDBMainView::ApplyFilter", u"%s", RecordFilterText::describe(parsed.terms));
    m_db.m_userFilter = parsed.terms;
    m_db.m_recordFilterText = m_filterText->text();
    // The window is placed from the first record of the filtered count.
    m_db.m_currentRow = kFirstRecordRow;
    m_db.LoadDBData();
    return true;
}
