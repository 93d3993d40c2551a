/*
 * Lets the operator adjust one field's picture with sliders, boxes, check boxes and dragging, and
 * hands the resulting settings to a store. LoadFieldImage() comes first, since it records the
 * field and the picture path that OnInitDialog() opens; exec() runs OnInitDialog() unless that has
 * already succeeded. Input goes into m_model, and refresh() then writes the model's values back to
 * the controls and repaints the preview. Until m_started is set, boxes are not committed and the
 * preview shows only its background.
 */
#include "CImageEditDlg.h"

#include "properties/ImageEditStore.h"
#include "properties/ImageEditValues.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/CIButton.h"
#include "foundation/controls/ui/CIEdit.h"
#include "foundation/controls/ui/ControlIds.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumWidth = 306;
constexpr int kMinimumHeight = 374;
// The outside of the frame is blended this far towards the button face (0x3F00 >> 15).
constexpr int kDimAlpha = 126;
// COLORREF 0xFF0000: blue.
const QColor kFrameColour(0, 0, 255);

} // namespace

// The preview area: paints through the dialog and hands the mouse to the model.
class CImageEditDlg::Preview : public QWidget
{
public:
    explicit Preview(CImageEditDlg &dialog) : QWidget(&dialog), m_dialog(dialog)
    {
        setMinimumHeight(80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Qt does not clear the background of such a widget, so paintPreview() has to fill the
        // whole area itself, even before the dialog has started.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_dialog.paintPreview(painter);
    }
    void resizeEvent(QResizeEvent *) override { m_dialog.relayout(); }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A left press while the right button is down starts no drag.
        if (event->button() != Qt::LeftButton || (event->buttons() & Qt::RightButton))
            return;
        m_dialog.m_model.beginDrag(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !m_dialog.m_model.isDragging())
            return;
        m_dialog.m_model.dragTo(event->position().toPoint());
        m_dialog.refresh();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing some other button leaves a running drag alone.
        if (event->button() != Qt::LeftButton || !m_dialog.m_model.isDragging())
            return;
        m_dialog.m_model.endDrag();
    }

private:
    CImageEditDlg &m_dialog;
};

CImageEditDlg::CImageEditDlg(ImageEditSdk &sdk, ImageEditStore &store, QWidget *parent)
    : CBaseDialog(parent)
    , m_model(&sdk)
    , m_store(store)
{
    ControlIds::set(this, DialogId);
    setWindowTitle(tr("Image Edit"));
    buildControls();
    setMinimumSize(kMinimumWidth, kMinimumHeight);
}

CImageEditDlg::~CImageEditDlg() = default;

QSlider *CImageEditDlg::addSlider(int id, int minimum, int maximum, int step)
{
    auto *slider = new QSlider(Qt::Horizontal, this);
    ControlIds::set(slider, id);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(step);
    slider->setPageStep(step);
    // The Tab cycle runs through the boxes and buttons only.
    slider->setFocusPolicy(Qt::ClickFocus);
    // Qt emits actionTriggered when sliderPosition() already holds the proposed place but value()
    // is still the old one, so the position that stepSlider() sets is the one the slider takes.
    connect(slider, &QSlider::actionTriggered, this, [this, slider, step](int action) {
        stepSlider(slider, action, step);
    });
    return slider;
}

void CImageEditDlg::stepSlider(QSlider *slider, int action, int step)
{
    const int before = slider->value(), proposed = slider->sliderPosition();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
        slider->setSliderPosition(ImageEditValues::steppedPosition(before, step, proposed < before ? -1 : 1,
                                                                    slider->minimum(), slider->maximum()));
        break;
    case QAbstractSlider::SliderMove:
        slider->setSliderPosition(
            ImageEditValues::snappedPosition(proposed, step, slider->minimum(), slider->maximum()));
        break;
    // Jumps to either end of the range keep the position Qt proposes.
    default:
        break;
    }
}

void CImageEditDlg::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *grid = new QGridLayout;
    const auto addRow = [&](int row, const QString &label, QSlider *slider, int boxId) {
        auto *box = new CIEdit(this);
        ControlIds::set(box, boxId);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 16);
        // The filter lets eventFilter() see Return before the box does.
        box->installEventFilter(this);
        auto *caption = new QLabel(label, this);
        caption->setBuddy(box);
        grid->addWidget(caption, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        // Covers leaving the box by Tab or a click elsewhere; commitBox() ignores a box that was
        // not edited.
        connect(box, &QLineEdit::editingFinished, this, [this, box] { commitBox(box); });
        return box;
    };
    m_brightnessSlider = addSlider(BrightnessSliderId, 0, 100, 5);
    m_contrastSlider = addSlider(ContrastSliderId, 0, 100, 5);
    m_zoomSlider = addSlider(ZoomSliderId, ImageEditValues::kZoomMin, ImageEditValues::kZoomMax, 1000);
    m_rotateSlider = addSlider(RotateSliderId, 0, 270, 90);
    m_brightnessBox = addRow(0, tr("Brightness"), m_brightnessSlider, BrightnessEditId);
    m_contrastBox = addRow(1, tr("Contrast"), m_contrastSlider, ContrastEditId);
    m_zoomBox = addRow(2, tr("Zoom"), m_zoomSlider, ZoomEditId);
    m_rotateBox = addRow(3, tr("Rotate"), m_rotateSlider, RotateEditId);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // The handlers are connected after addSlider() has set the ranges, so a value moved into its
    // new range is not taken for an edit. Each passes its own slider to refresh(), which then
    // leaves that slider where the operator put it.
    connect(m_brightnessSlider, &QSlider::valueChanged, this, [this](int p) {
        m_model.setBrightness(ImageEditValues::brightnessOfSlider(p));
        refresh(m_brightnessSlider);
    });
    connect(m_contrastSlider, &QSlider::valueChanged, this, [this](int p) {
        m_model.setContrast(ImageEditValues::contrastOfSlider(p));
        refresh(m_contrastSlider);
    });
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int p) {
        m_model.setZoomFromSlider(p);
        refresh(m_zoomSlider);
    });
    connect(m_rotateSlider, &QSlider::valueChanged, this, [this](int p) {
        m_model.setRotation(p);
        refresh(m_rotateSlider);
    });

    auto *checks = new QHBoxLayout;
    m_autoPortrait = new QCheckBox(tr("Auto Portrait"), this);
    m_autoEffect = new QCheckBox(tr("Auto Effect"), this);
    ControlIds::set(m_autoPortrait, AutoPortraitId);
    ControlIds::set(m_autoEffect, AutoEffectId);
    for (QCheckBox *box : {m_autoPortrait, m_autoEffect}) {
        box->setFocusPolicy(Qt::ClickFocus);
        checks->addWidget(box);
    }
    checks->addStretch();
    // clicked comes from the operator only, unlike toggled, so the setChecked() calls in refresh()
    // do not run these handlers again.
    connect(m_autoPortrait, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setAutoPortrait(on);
        refresh();
    });
    connect(m_autoEffect, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setAutoEffect(on);
        refresh();
    });
    layout->addLayout(checks);

    const auto button = [this](int id, const QString &text) {
        auto *b = new CIButton(this);
        b->setText(text);
        // QPushButtons in a dialog are auto-default unless told otherwise, and would then answer
        // to Return.
        b->setAutoDefault(false);
        ControlIds::set(b, id);
        return b;
    };
    auto *resets = new QHBoxLayout;
    QPushButton *saved = button(SetAsSavedId, tr("Set as Saved"));
    QPushButton *neutral = button(SetAsDefaultId, tr("Set as Default"));
    resets->addStretch();
    resets->addWidget(saved);
    resets->addWidget(neutral);
    resets->addStretch();
    layout->addLayout(resets);
    connect(saved, &QPushButton::clicked, this, [this] {
        m_model.setAsSaved();
        refresh();
    });
    connect(neutral, &QPushButton::clicked, this, [this] {
        m_model.setAsDefault();
        refresh();
    });

    const auto line = [this](int id) {
        auto *l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        ControlIds::set(l, id);
        return l;
    };
    layout->addWidget(line(TopLineId));
    m_preview = new Preview(*this);
    // With the only stretch factor in this layout, the preview takes the spare height when the
    // dialog grows.
    layout->addWidget(m_preview, 1);
    layout->addWidget(line(BottomLineId));

    auto *bottom = new QHBoxLayout;
    QPushButton *applyAll = button(ApplyAllId, tr("Apply All"));
    QPushButton *apply = button(ApplyId, tr("Apply"));
    QPushButton *cancel = button(CancelId, tr("Cancel"));
    bottom->addStretch();
    bottom->addWidget(applyAll);
    bottom->addWidget(apply);
    bottom->addWidget(cancel);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(applyAll, &QPushButton::clicked, this, &CImageEditDlg::onApplyAll);
    connect(apply, &QPushButton::clicked, this, &CImageEditDlg::onApply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Nine widgets make eight links in the loop; the call after it joins the last one back to the
    // first, so Tab goes round without visiting sliders or check boxes.
    QWidget *order[] = {m_brightnessBox, m_contrastBox, m_zoomBox, m_rotateBox, saved, neutral, applyAll, apply, cancel};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    setTabOrder(cancel, m_brightnessBox);
}

int CImageEditDlg::LoadFieldImage(const QString &designPath, const QString &fieldName, const QString &picturePath,
                                  const ImageEditSettings &settings)
{
    // On failure the field name and picture path of an earlier load stay in place.
    if (!m_model.load(designPath, fieldName, picturePath, settings))
        return 0;
    m_fieldName = fieldName;
    m_picturePath = picturePath;
    return 1;
}

bool CImageEditDlg::OnInitDialog()
{
    // The row is taken once, here, so onApply() writes to it even if the store's current row has
    // changed by then.
    m_row = m_store.currentRow();
    QFile file(m_picturePath);
    // An unreadable file and undecodable data end the same way: a message, an empty m_source and
    // m_started still false, so exec() returns Rejected and a later call tries again.
    if (!file.open(QIODevice::ReadOnly) || !m_source.decode(file.readAll(), ImageFileType::Unknown)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0067"));
        m_source.clear();
        return false;
    }
    m_model.setSourcePictureSize(QSize(m_source.width(), m_source.height()));
    // Activating the layout now gives the preview its real size before the dialog is first shown;
    // otherwise start() below would work with a rectangle that has not been laid out.
    if (QLayout *l = layout())
        l->activate();
    m_model.start(m_preview->rect());
    m_started = true;
    refresh();
    m_brightnessBox->setFocus();
    m_brightnessBox->selectAll();
    return true;
}

int CImageEditDlg::exec()
{
    // A caller may have run OnInitDialog() itself, in which case it is not repeated.
    if (!m_started && !OnInitDialog())
        return Rejected;
    return CBaseDialog::exec();
}

void CImageEditDlg::refresh(const QSlider *origin)
{
    const ImageEditModel::Controls &c = m_model.controls();
    // The slider the operator moves keeps its position: the brightness mapping does not
    // lead back to every position.
    const auto place = [origin](QSlider *slider, int position) {
        if (slider == origin)
            return;
        // Without the blocker, setValue() would emit valueChanged and feed the slider's coarser
        // position back into the model, replacing for example a brightness typed in the box.
        const QSignalBlocker blocker(slider);
        slider->setValue(position);
    };
    place(m_brightnessSlider, ImageEditValues::sliderOfBrightness(c.brightness));
    place(m_contrastSlider, ImageEditValues::sliderOfContrast(c.contrast));
    place(m_zoomSlider, c.zoom);
    // The slider stands at a snapped angle, while the box below shows the model's rotation as it
    // is.
    place(m_rotateSlider, ImageEditValues::snappedRotation(c.rotation));
    const auto show = [](CIEdit *box, const QString &text) {
        // Setting equal text would still move the cursor and drop the selection. The modified flag
        // is cleared in either case, so leaving the box later does not commit the same text again.
        if (box->text() != text)
            box->setText(text);
        box->setModified(false);
    };
    show(m_brightnessBox, QString::number(c.brightness));
    show(m_contrastBox, QString::number(c.contrast));
    show(m_zoomBox, ImageEditValues::zoomText(c.zoom));
    show(m_rotateBox, QString::number(c.rotation));
    m_autoPortrait->setChecked(m_model.autoPortrait());
    m_autoEffect->setChecked(m_model.autoEffect());
    const bool adjustable = !m_model.autoEffect();
    for (QWidget *w : std::initializer_list<QWidget *>{m_brightnessSlider, m_brightnessBox, m_contrastSlider,
                                                       m_contrastBox})
        w->setEnabled(adjustable);
    m_preview->update();
}

void CImageEditDlg::commitBox(CIEdit *box)
{
    // Typing sets the modified flag. A box that was merely passed through must not be committed,
    // because its text may be less exact than the value in the model.
    if (!m_started || !box->isModified())
        return;
    box->setModified(false);
    const QString text = box->text();
    if (box == m_brightnessBox)
        m_model.setBrightness(ImageEditValues::integerOfText(text));
    else if (box == m_contrastBox)
        m_model.setContrast(ImageEditValues::integerOfText(text));
    else if (box == m_zoomBox)
        m_model.setZoomFromBox(ImageEditValues::zoomOfText(text));
    else if (box == m_rotateBox)
        m_model.setRotation(ImageEditValues::snappedRotation(ImageEditValues::integerOfText(text)));
    // Replaces the typed text with what the model made of it.
    refresh();
    // The refresh may have dropped the selection; selecting everything again lets the next typed
    // angle replace this one. When the box is committed because it lost the focus, this is
    // skipped.
    if (box == m_rotateBox && box->hasFocus())
        box->selectAll();
}

bool CImageEditDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Return in a box commits it and presses no button.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // As the key is consumed here, the box does not emit editingFinished for Return, so
            // the commit has to be made directly.
            if (auto *box = qobject_cast<CIEdit *>(watched))
                commitBox(box);
            return true;
        }
    }
    return CBaseDialog::eventFilter(watched, event);
}

void CImageEditDlg::resizeEvent(QResizeEvent *event)
{
    CBaseDialog::resizeEvent(event);
    relayout();
}

void CImageEditDlg::relayout()
{
    // Earlier resizes need no handling, as OnInitDialog() passes the current rectangle to start().
    if (!m_started)
        return;
    m_model.layout(m_preview->rect());
    m_preview->update();
}

void CImageEditDlg::renderPicture()
{
    const SdkImageUnit &shown = m_model.shownUnit();
    // Only these three values change the pixels. Zooming and dragging alter just the rectangle the
    // picture is drawn into, so they reuse m_rendered. While that is still null, the test stops
    // before reading m_renderedKey, which has not been filled yet.
    const int key[3] = {shown.rotation, shown.brightness, shown.contrast};
    if (!m_rendered.isNull() && std::equal(key, key + 3, m_renderedKey))
        return;
    // Working on a copy of the untouched source keeps adjustments from adding up: brightness 10
    // followed by 20 gives 20, not 30.
    CxxImage picture = m_source;
    picture.rotate(shown.rotation);
    picture.light(shown.brightness, shown.contrast);
    m_rendered = picture.toImage();
    std::copy(key, key + 3, m_renderedKey);
}

void CImageEditDlg::paintPreview(QPainter &painter)
{
    const QRect area = m_preview->rect();
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(area, face);
    if (!m_started)
        return;
    // A zoomed or dragged picture can reach beyond the preview.
    painter.setClipRect(area);
    const QRect picture = m_model.pictureRect();
    if (!picture.isEmpty() && m_source.isValid()) {
        renderPicture();
        painter.drawImage(picture, m_rendered);
    }
    const QRect frame = m_model.frameRect();
    // The veil covers the area minus the frame, so the part inside stays clear. Its alpha of 126
    // out of 255 lets about half of the picture show through. With an empty frame the whole area
    // is veiled.
    QRegion outside(area);
    outside -= QRegion(frame);
    QColor dim = face;
    dim.setAlpha(kDimAlpha);
    for (const QRect &r : outside)
        painter.fillRect(r, dim);
    if (frame.isEmpty())
        return;
    // In opaque mode the gaps between the dots are painted white, which keeps the frame visible on
    // a blue or dark picture.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.setPen(QPen(kFrameColour, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A frame 100 pixels wide is passed as 99, because the pen adds one; the line then stays
    // within the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void CImageEditDlg::commitBoxes()
{
    for (CIEdit *box : {m_brightnessBox, m_contrastBox, m_zoomBox, m_rotateBox})
        commitBox(box);
}

void CImageEditDlg::onApply()
{
    // Must come before storedSettings(), which reads the model and would miss text still waiting
    // in a box. Boxes committed earlier are skipped.
    commitBoxes();
    // With no records to write to, the dialog stays open and the settings are not lost; other
    // outcomes close it.
    if (m_store.applyToRow(m_row, m_fieldName, m_model.storedSettings()) == ImageEditStore::Outcome::NoRecords)
        return;
    accept();
}

void CImageEditDlg::onApplyAll()
{
    commitBoxes();
    // Goes by the store's selection, so m_row plays no part, and the dialog closes whatever the
    // outcome.
    m_store.applyToSelected(m_fieldName, m_model.storedSettings());
    accept();
}
