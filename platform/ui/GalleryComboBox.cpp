/*
 * Replaces a combo box's list popup with a frame that holds a scrolled ItemGallery and a size
 * grip. showPopup sizes the frame, lays the gallery out and scrolls to the checked entry;
 * eventFilter repeats the layout when the frame is resized and undoes changes in a locked
 * direction. A chosen entry arrives through itemChosen in choose, which closes the popup, fills
 * the edit field and emits activated.
 */
#include "platform/ui/GalleryComboBox.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QVBoxLayout>

#include <algorithm>

GalleryComboBox::GalleryComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_popup(new QFrame(this, Qt::Popup))
    , m_scroll(new QScrollArea(m_popup))
    , m_gallery(new ItemGallery)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_popup->setObjectName(QStringLiteral("GalleryPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The scroll area takes ownership of the gallery, which was created without a parent.
    m_scroll->setWidget(m_gallery);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    auto *grip = new QSizeGrip(m_popup);
    layout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    m_popup->installEventFilter(this);
    connect(m_gallery, &ItemGallery::itemChosen, this, &GalleryComboBox::choose);
}

GalleryComboBox::~GalleryComboBox() = default;

void GalleryComboBox::setPopupSize(QSize size)
{
    // Stored before resizing, because eventFilter compares with it: a locked direction would
    // otherwise snap back to the old size.
    m_popupSize = size;
    m_popup->resize(size);
}

bool GalleryComboBox::isPopupVisible() const
{
    return m_popup->isVisible();
}

void GalleryComboBox::showPopup()
{
    m_popup->resize(m_popupSize);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    // The 2 is the layout's margin of 1 on both sides. A popup 160 wide with a scroll bar of 16
    // leaves 142 for the items.
    m_gallery->setLayoutWidth(m_popupSize.width() - 2 - m_scroll->verticalScrollBar()->sizeHint().width());
    m_gallery->resize(m_gallery->sizeHint());
    m_popup->show();
    // The current entry in view.
    const QRect current = m_gallery->entryRect(m_gallery->checkedIndex());
    if (current.isValid())
        m_scroll->ensureVisible(current.center().x(), current.center().y(), 0, current.height());
    m_gallery->setFocus();
}

void GalleryComboBox::hidePopup()
{
    m_popup->hide();
}

bool GalleryComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && event->type() == QEvent::Resize) {
        // The grip changes the allowed directions only; the gallery flows in the new width.
        QSize size = m_popup->size();
        if (!(m_resizable & Qt::Horizontal))
            size.setWidth(m_popupSize.width());
        if (!(m_resizable & Qt::Vertical))
            size.setHeight(m_popupSize.height());
        if (size != m_popup->size()) {
            // The corrected resize brings an event of its own, which passes the check and lays the
            // gallery out, so this one stops here.
            m_popup->resize(size);
            return true;
        }
        m_popupSize = size;
        m_gallery->setLayoutWidth(size.width() - 2 - m_scroll->verticalScrollBar()->sizeHint().width());
        m_gallery->resize(m_gallery->sizeHint());
    }
    return QComboBox::eventFilter(watched, event);
}

void GalleryComboBox::choose(int index)
{
    if (index < 0 || index >= m_gallery->entryCount())
        return;
    hidePopup();
    setEditText(m_gallery->entry(index).caption);
    // The index counts the gallery's entries, labels included, not the combo box's own list.
    Q_EMIT activated(index);
}
