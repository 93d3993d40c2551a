#pragma once

// A combo box whose drop-down is a gallery: an edit field for typing, and a popup with
// an item gallery that scrolls and can be resized by its grip (in the directions the
// owner allows). Choosing an item puts its caption in the field and reports it as the
// combo's activation, so it runs the control's command like an entry of a plain list.

#include "platform/ui/ItemGallery.h"

#include <QComboBox>

class QFrame;
class QScrollArea;

class GalleryComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit GalleryComboBox(QWidget *parent = nullptr);
    ~GalleryComboBox() override;

    ItemGallery *gallery() const { return m_gallery; }
    // The popup's size when it opens, and the directions its grip may change.
    void setPopupSize(QSize size);
    QSize popupSize() const { return m_popupSize; }
    void setPopupResizable(Qt::Orientations orientations) { m_resizable = orientations; }
    Qt::Orientations popupResizable() const { return m_resizable; }
    bool isPopupVisible() const;
    QFrame *popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(int index);

    QFrame *m_popup;
    QScrollArea *m_scroll;
    ItemGallery *m_gallery;
    QSize m_popupSize{160, 300};
    Qt::Orientations m_resizable = Qt::Horizontal | Qt::Vertical;
};
