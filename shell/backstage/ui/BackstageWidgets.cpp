/*
 * Builds the small widgets the backstage pages share, each created with the caller's widget as its
 * parent, which then owns it by Qt's rules.
 */
#include "BackstageWidgets.h"

#include "platform/ui/ThemeIconFolder.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace BackstageWidgets {

QLabel *pageTitle(QWidget *parent, const QString &text)
{
    auto *title = new QLabel(text, parent);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    title->setFont(font);
    return title;
}

QFrame *separator(QWidget *parent, bool horizontal)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton *pageButton(QWidget *parent, int id, const QString &text, const QString &icon)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // The parent is asked for its pixel ratio here, so it must not be null. A null pixmap leaves
    // the button with its text alone, at the same minimum size.
    const QPixmap picture = ThemeIconFolder::standard().pixmap(icon, 32, parent->devicePixelRatioF());
    if (!picture.isNull())
        button->setIcon(QIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setMinimumSize(120, 56);
    return button;
}

} // namespace BackstageWidgets
