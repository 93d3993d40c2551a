#pragma once

// A button of a ribbon group. Large: the 32-pixel icon above a caption wrapped to at
// most two lines, the menu arrow after the last line. Small: the 16-pixel icon with
// the caption beside it, or the icon alone in a formatting row. A split button runs
// its command from its body and opens its menu from the arrow part. The whole caption
// is always shown: the size hint makes room for it.

#include <QStringList>
#include <QToolButton>

class RibbonButton : public QToolButton
{
    Q_OBJECT

public:
    explicit RibbonButton(QWidget *parent = nullptr);

    void setLarge(bool large);
    bool isLarge() const { return m_large; }
    // Whether the caption is drawn (false: the icon alone, the caption is the tooltip).
    void setCaptionShown(bool shown);
    bool isCaptionShown() const { return m_captionShown; }
    void setSplit(bool split) { m_split = split; }
    // Shows the menu arrow though the button has no menu of its own (it opens a popup).
    void setArrowShown(bool shown) { m_arrowShown = shown; }
    bool isSplit() const { return m_split; }
    // The height a large button takes (the group's content height).
    void setLargeHeight(int height);

    // The caption as shown: '&' as written, no mnemonic.
    QString caption() const;
    // The lines drawn now and the rectangle each is drawn in.
    QStringList captionLines() const;
    QRect captionLineRect(int line) const;
    // Splits a caption into at most two lines of nearly equal width at a line-break
    // opportunity (between words, or between CJK characters); short captions stay whole.
    static QStringList wrapCaption(const QString &caption, const QFontMetrics &metrics);

    QSize sizeHintFor(bool large) const;
    QSize sizeHint() const override { return sizeHintFor(m_large); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool hasMenu() const;
    bool hasIcon() const;
    QRect arrowRect() const;
    int smallHeight() const;

    bool m_large = false;
    bool m_captionShown = true;
    bool m_split = false;
    bool m_arrowShown = false;
    int m_largeHeight = 0;
};
