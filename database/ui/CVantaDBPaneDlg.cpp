/*
 * Shows the current record beside the grid page: two card previews on top and a one-column grid of
 * field rows beneath, all on a content widget that slides up and down inside the pane. Rows and
 * pictures are pushed in through the setters; tab changes and finished edits go back to the
 * database object or ask the host to show the record again. Double clicks on a preview or on a
 * picture cell meet in one routine that exports the picture, runs the image editor and refreshes.
 * Scrolling moves the content at once but puts off redrawing the previews until it pauses.
 */
#include "CVantaDBPaneDlg.h"

#include "foundation/TempImages.h"

#include "DatabaseViewHost.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"
#include "database/RecordCellView.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/BusyState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QThread>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Height of a preview as a share of its width: 260 pixels wide gives 165.99999, rounded up to 166.
constexpr double kCardAspect = 0.6384615;
constexpr QRgb kPaneBackground = 0xFDFDFD;
constexpr int kMargin = 7;
constexpr int kLineStep = 10;
constexpr int kPageStep = 50;

} // namespace

// A card preview: the page drawn by the pane's renderer into a picture of the control's
// size, drawn again when the page or the size changes.
class CVantaDBPaneDlg::PreviewBox : public QWidget
{
public:
    // The side, 0 for front and 1 for back, is handed back to the pane with a double click.
    PreviewBox(CVantaDBPaneDlg &pane, int side, QWidget *parent) : QWidget(parent), m_pane(pane), m_side(side) {}
    // Only drops the cached picture; the new one is made by shown() at the next paint, so several
    // calls in a row cost one drawing.
    void setPicture(const QImage &page)
    {
        m_page = page;
        m_shown = QImage();
        update();
    }
    void redraw()
    {
        m_shown = QImage();
        update();
    }
    // The cache is keyed by size alone: a null picture is 0 x 0 and so counts as stale in a box of
    // any real size. A renderer must return exactly the size it is given, or the comparison fails
    // each time and it runs again on every paint.
    QImage shown()
    {
        if (m_shown.size() != size())
            m_shown = m_pane.m_renderer ? m_pane.m_renderer(size(), m_page) : fitted();
        return m_shown;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, shown());
    }
    // Passes the point in screen coordinates, because OnPreviewDblClick tests it against the box's
    // screen rectangle.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pane.OnPreviewDblClick(m_side, event->globalPosition().toPoint());
    }

private:
    // White, the page fitted and centred, a thin frame.
    QImage fitted() const
    {
        // A painter cannot work on an image without pixels, so a collapsed box gets a null
        // picture.
        if (size().isEmpty())
            return {};
        QImage shown(size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        if (!m_page.isNull()) {
            // A 1000 x 500 page in a 200 x 128 box becomes 200 x 100 and starts at y = (128 - 100)
            // / 2 = 14.
            const QSize scaled = m_page.size().scaled(size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, m_page);
        }
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height; without
        // the -1 the right and bottom edges would fall outside the picture.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return shown;
    }

    CVantaDBPaneDlg &m_pane;
    int m_side;
    // Kept at its full size, so each resize scales from the source and not from an already reduced
    // picture.
    QImage m_page;
    QImage m_shown;
};

// The tabs are added before their signals are connected: QTabBar reports a current tab as soon as
// the first one is added, and that would otherwise reach the database from a half-built pane.
CVantaDBPaneDlg::CVantaDBPaneDlg(CVantaDB &db, DatabaseViewHost *host, QWidget *parent)
    : QWidget(parent), m_db(db), m_host(host)
{
    ControlIds::set(this, kDialogId);
    setObjectName(u"FieldPane"_s);
    setAutoFillBackground(false);
    m_content = new QWidget(this);
    m_cardTab = new QTabBar(m_content);
    ControlIds::set(m_cardTab, CardTabId);
    m_cardTab->addTab(QString());
    m_cardTab->addTab(QString());
    m_front = new PreviewBox(*this, 0, m_content);
    ControlIds::set(m_front, FrontPreviewId);
    m_back = new PreviewBox(*this, 1, m_content);
    ControlIds::set(m_back, BackPreviewId);
    m_nameTab = new QTabBar(m_content);
    ControlIds::set(m_nameTab, NameTabId);
    m_nameTab->addTab(QString());
    m_nameTab->addTab(QString());
    retranslateTabs();
    m_grid = new SpreadList(m_content);
    ControlIds::set(m_grid, FieldGridId);
    m_grid->setObjectName(u"FieldGrid"_s);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setSingleStep(kLineStep);
    m_scroll->setPageStep(kPageStep);
    for (QTabBar *tabs : {m_cardTab, m_nameTab})
        tabs->setExpanding(false);

    // Single shot and restarted by each scroll step, so it fires once, after the last step.
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(kRedrawPauseMs);
    connect(&m_redraw, &QTimer::timeout, this, &CVantaDBPaneDlg::OnRedrawTimer);
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        // The bar's own move is replaced by the pane's steps.
        m_scroll->setSliderPosition(m_lastScroll);
        OnVScroll(action);
    });
    connect(m_cardTab, &QTabBar::currentChanged, this, &CVantaDBPaneDlg::OnCardTabChange);
    connect(m_nameTab, &QTabBar::currentChanged, this, [this] { OnFieldTabChange(); });
    connect(m_grid, &CVSFlexGrid::dblClick, this, &CVantaDBPaneDlg::OnFieldGridDblClick);
    // Enter and Esc never close or hide the pane, whichever control has the focus.
    for (QWidget *control : {static_cast<QWidget *>(m_cardTab), static_cast<QWidget *>(m_nameTab),
                             static_cast<QWidget *>(m_grid)})
        control->installEventFilter(this);

    InitFieldGrid();
    // Must be set before the call below, as layoutPane does nothing while it is false.
    m_initialised = true;
    layoutPane();
}

// Unregisters the pane only if it is still the registered one, so a successor's registration
// survives. The database object has to outlive the pane.
CVantaDBPaneDlg::~CVantaDBPaneDlg()
{
    if (m_db.fieldGrid() == this)
        m_db.setFieldGrid(nullptr);
}

QWidget *CVantaDBPaneDlg::preview(int side) const
{
    return side == 0 ? static_cast<QWidget *>(m_front) : m_back;
}

QSize CVantaDBPaneDlg::sizeHint() const
{
    return {260, 600};
}

QSize CVantaDBPaneDlg::minimumSizeHint() const
{
    return {180, 120};
}

// With no fixed rows, row 0 is an ordinary row. Names and values are paired: a picture in row r
// belongs to the field named in row r - 1.
void CVantaDBPaneDlg::InitFieldGrid()
{
    m_grid->setFixedRows(0);
    m_grid->setFixedCols(0);
    m_grid->setCols(1);
    m_grid->setRows(kRows);
    m_grid->setEditable(FlexGrid::EditNone);
    m_grid->ClearAll();
    m_grid->setColDataType(0, FlexGrid::DataString);
    m_grid->setColAlignment(0, 1);
    m_grid->setRowHeight(-1, kRowTwips);
    fitColumn();
}

// Stacks the controls from top to bottom, each placed from the bottom edge of the one before, so
// the order of the calls matters. It runs again on each resize and each scroll step.
void CVantaDBPaneDlg::layoutPane()
{
    if (!m_initialised)
        return;
    const int scrollWidth = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - scrollWidth, 0, scrollWidth, height());
    m_scroll->setRange(0, std::max(0, height()));
    // The content moves up by the scroll offset and grows by the same amount, which keeps its
    // lower edge on the pane's. At offset 50 in a pane 600 high it starts at -50 and is 650 high.
    m_content->setGeometry(0, -m_lastScroll, width() - scrollWidth, height() + m_lastScroll);
    const int inner = std::max(0, m_content->width() - 2 * kMargin);
    const int tabHeight = m_cardTab->sizeHint().height();
    m_cardTab->setGeometry(kMargin, kMargin, inner, tabHeight);
    const int previewHeight = int(std::ceil(inner * kCardAspect));
    m_front->setGeometry(kMargin, m_cardTab->geometry().bottom() + 1, inner, previewHeight);
    m_back->setGeometry(kMargin, m_front->geometry().bottom() + 1, inner, previewHeight);
    // QRect's bottom() is the last row inside the rectangle, so + 1 touches the control above and
    // + 2 leaves a gap of one pixel.
    m_nameTab->setGeometry(kMargin, m_back->geometry().bottom() + 2, inner, m_nameTab->sizeHint().height());
    const int gridTop = m_nameTab->geometry().bottom() + 1;
    // The grid fills what is left but keeps at least 120 pixels. With its top at 400 in content
    // 300 high it ends at 520, and the content is stretched to 527 below.
    const int gridBottom = std::max(gridTop + 120, m_content->height() - kMargin);
    m_grid->setGeometry(kMargin, gridTop, inner, gridBottom - gridTop);
    m_content->resize(m_content->width(), std::max(m_content->height(), gridBottom + kMargin));
    fitColumn();
}

void CVantaDBPaneDlg::fitColumn()
{
    // The grid's width less its frame and scroll bar: hidden grids have no laid-out
    // viewport to ask.
    const int scrollBar = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    const int visible = std::max(0, m_grid->width() - 2 * m_grid->frameWidth() - scrollBar);
    // Rounded down to a multiple of 20 twips so that the division by 20 below is exact: 3015
    // becomes 3000, and 150 is stored. The lower limit of 20 keeps the stored width at 1 or more.
    const int width = std::max(20, m_grid->toTwips(visible) / 20 * 20);
    m_grid->setColWidth(0, width);
    m_db.m_fieldGridWidth = width / 20;
}

void CVantaDBPaneDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPane();
}

void CVantaDBPaneDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kPaneBackground));
}

void CVantaDBPaneDlg::setPreviewImage(int side, const QImage &picture)
{
    (side == 0 ? m_front : m_back)->setPicture(picture);
}

// An empty renderer brings back the built-in fitted drawing. Both cached pictures are dropped,
// since they came from the previous renderer.
void CVantaDBPaneDlg::setPreviewRenderer(PreviewRenderer renderer)
{
    m_renderer = std::move(renderer);
    drawPreviews();
}

// Draws the picture on the spot if the cached one is stale, without waiting for a paint.
QImage CVantaDBPaneDlg::shownPreview(int side) const
{
    return (side == 0 ? m_front : m_back)->shown();
}

void CVantaDBPaneDlg::drawPreviews()
{
    // Counts requests to redraw, not paints.
    ++m_previewDraws;
    m_front->redraw();
    m_back->redraw();
}

// Turns a scroll bar action or a wheel step into a new offset, lays the pane out at it and starts
// the redraw pause.
void CVantaDBPaneDlg::OnVScroll(int action)
{
    int position = m_lastScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        position += kLineStep;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        position -= kLineStep;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        position += kPageStep;
        break;
    case QAbstractSlider::SliderPageStepSub:
        position -= kPageStep;
        break;
    case QAbstractSlider::SliderMove:
        position = m_scroll->sliderPosition();
        break;
    default:
        return;
    }
    // From 570 with a maximum of 600, a page step asks for 620 and lands on 600. A further step
    // changes nothing and returns before any layout or timer start.
    position = std::clamp(position, m_scroll->minimum(), m_scroll->maximum());
    if (position == m_lastScroll)
        return;
    m_lastScroll = position;
    m_scrolling = true;
    // Brings the bar in line with the offset; setValue does not raise actionTriggered, so this
    // does not come back here.
    m_scroll->setValue(position);
    layoutPane();
    m_redraw.start();
}

// The flag lets one redraw through per scroll. The stop matters when this is called directly while
// the pause is still running.
void CVantaDBPaneDlg::OnRedrawTimer()
{
    m_redraw.stop();
    if (!m_scrolling)
        return;
    m_scrolling = false;
    drawPreviews();
}

void CVantaDBPaneDlg::wheelEvent(QWheelEvent *event)
{
    const int lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
    // One wheel notch is 120 units: with 3 lines per notch it makes 3 steps of 10 pixels. A
    // positive angle scrolls towards the top.
    const int steps = lines * event->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(steps); ++i)
        OnVScroll(steps > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
}

void CVantaDBPaneDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        // An accepted key is not passed on to the parent widget, where it could trigger a dialog's
        // default or cancel action.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sees the key press before the tab bars and the grid do; returning true ends its handling there.
bool CVantaDBPaneDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CVantaDBPaneDlg::OnCardTabChange(int tab)
{
    // Anything but tab 1 counts as the first, including the -1 that QTabBar reports when no tab is
    // current.
    m_db.m_previewCard = tab == 1 ? 1 : 0;
    if (m_db.m_currentRow >= DatabaseConstants::kFirstRecordRow) {
        m_db.LoadPreviewPages();
    } else {
        // No record row: the design with the first record.
        constexpr int first = DatabaseConstants::kFirstRecordRow;
        // With no record in the first row, an empty optional is passed in place of a record index.
        m_db.ApplyRecordToDesign(first, m_db.HasRecordRow(first) ? std::optional(m_db.GetRecordIndex(first)) : std::nullopt);
    }
    drawPreviews();
}

// Rows are not renamed here; the host shows the current record again, and without a host nothing
// changes.
void CVantaDBPaneDlg::OnFieldTabChange()
{
    if (m_host)
        m_host->showRecord(m_db.m_currentRow, 0);
}

// Opens the editor for the image field under the pointer. It needs a selected record row, and a
// point where no field is found is ignored.
void CVantaDBPaneDlg::OnPreviewDblClick(int side, const QPoint &globalPos)
{
    RecordCellView *records = m_db.recordCells();
    if (!records || records->selectedRows().isEmpty())
        return;
    QWidget *box = side == 0 ? m_front : m_back;
    const QRect screen(box->mapToGlobal(QPoint(0, 0)), box->size());
    if (!screen.contains(globalPos))
        return;
    const QString field = m_db.FindImageFieldAt(side, screen, globalPos.x(), globalPos.y());
    if (!field.isEmpty())
        EditRecordImage(field);
}

void CVantaDBPaneDlg::OnFieldGridDblClick()
{
    const int row = m_grid->row();
    // Row 0 is refused because the name is read from the row above.
    if (row < 1 || row >= m_grid->rows() || m_grid->col() != 0)
        return;
    // The current cell's own picture decides, not a picture elsewhere in the grid.
    if (m_grid->cellPicture(row, 0).isNull())
        return;
    EditRecordImage(m_grid->textMatrix(row - 1, 0));
}

// Exports the record's picture to a temporary file, runs the editor on it and, if something was
// edited, reads the field information again and shows the record. A missing record, binding or
// editor ends it quietly.
void CVantaDBPaneDlg::EditRecordImage(const QString &fieldName)
{
    const int row = m_db.m_currentRow;
    const qint64 index = m_db.GetRecordIndex(row);
    // The name row shows design or table names: either finds the binding.
    const auto binding = std::find_if(m_db.m_bindings.cbegin(), m_db.m_bindings.cend(), [&](const BindingEntry &b) {
        // An empty name must match nothing, or it would pick the first binding with an empty field
        // name.
        return !fieldName.isEmpty() && (b.designField == fieldName || b.tableField == fieldName);
    });
    if (!m_db.HasRecordRow(row) || binding == m_db.m_bindings.cend() || !m_imageEditor)
        return;
    const QString folder = m_db.m_projectFolder + DatabaseConstants::kImageTmpFolder;
    // Process, thread, record index and field are all part of the name, so two edits running at
    // once do not share a file.
    const QString picture = folder
                            + u"preview_pane_img_temp_%1_%2_%3_%4.png"_s.arg(QCoreApplication::applicationPid())
                                  .arg(quintptr(QThread::currentThreadId()))
                                  .arg(index)
                                  .arg(CVantaDB::safeFileNamePart(binding->designField));
    if (!m_db.cardDatabase().SaveBlobDataInTable(picture, binding->tableField, index)) {
        // Removed on this path too, in case the failed export left a file behind.
        Utils::RemoveProjectFile(picture);
        return;
    }
    // An empty settings text changes nothing, as the record preview reads it.
    const ImageEditSettings settings =
        ImageSettingsText::parse(m_db.GetRecordValue(ImageSettingsText::columnOf(binding->tableField), index));
    // The file is deleted as soon as the editor returns, and the pane stores nothing itself, so
    // the editor must be finished with the picture by then.
    const bool edited = m_imageEditor({m_db.m_vdz_path, binding->designField, picture, settings}, this);
    Utils::RemoveProjectFile(picture);
    if (!edited)
        return;
    BusyState::instance().begin();
    const bool fieldsRead = m_db.CheckVDZFieldInfo();
    // Ended before the result is tested, so the error message does not appear in the busy state.
    BusyState::instance().end();
    if (!fieldsRead) {
        Prompts::show(PromptKind::Error, u"M0034"_s);
        return;
    }
    if (m_host)
        m_host->showRecord(row, 0);
}

// 0 stands for the design's field names, 1 for the table's; no current tab counts as 0.
int CVantaDBPaneDlg::nameTab() const
{
    return m_nameTab->currentIndex() == 1 ? 1 : 0;
}

int CVantaDBPaneDlg::rowCount() const
{
    return m_grid->rows();
}

void CVantaDBPaneDlg::setRowColour(int row, std::uint32_t colour)
{
    m_grid->setCellBackColor(row, 0, row, 0, colour);
}

void CVantaDBPaneDlg::setRowHeight(int row, int twips)
{
    m_grid->setRowHeight(row, twips);
}

// The text above a picture row must be a bare field name: EditRecordImage looks it up unchanged in
// the bindings.
void CVantaDBPaneDlg::setRowText(int row, const QString &text)
{
    m_grid->setTextMatrix(row, 0, text);
}

// The picture also decides whether the row answers a double click, as OnFieldGridDblClick reads it
// back and ignores a null one.
void CVantaDBPaneDlg::setRowPicture(int row, const QImage &picture)
{
    m_grid->setCellPicture(row, 0, picture);
    m_grid->setCellPictureAlignment(row, 0, FlexGrid::AlignCenterCenter);
}

// Both tabs of each bar must exist already, as they are added with empty captions and named here.
void CVantaDBPaneDlg::retranslateTabs()
{
    m_cardTab->setTabText(0, tr("Page 1"));
    m_cardTab->setTabText(1, tr("Page 2"));
    m_nameTab->setTabText(0, tr("VDZ Field"));
    m_nameTab->setTabText(1, tr("DB Field"));
}

void CVantaDBPaneDlg::changeEvent(QEvent *event)
{
    // The frame's language switch installs another translator.
    if (event->type() == QEvent::LanguageChange)
        retranslateTabs();
    QWidget::changeEvent(event);
}
