#pragma once

// The signing surface the signature plug-in hosts in place of a signature pad's control:
// strokes drawn with the mouse, a pen (tablet) or a finger (touch), cleared on request
// and saved as an 8-bit bitmap file with a grey palette, scaled to the size asked for.
// The pad counts as present unless VANTA_SIGNATURE_PAD is "none" (a machine without any
// pointing device to sign with).

#include <QList>
#include <QPolygonF>
#include <QWidget>

class SigningCanvas : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool empty READ isEmpty)

public:
    explicit SigningCanvas(QWidget *parent = nullptr);

    // Switches the pad on; false when no pad answers.
    bool switchOn();
    void clear();
    bool isEmpty() const { return m_strokes.isEmpty(); }
    // Writes the signature, scaled into width x height pixels, as an 8-bit grey-palette
    // bitmap (black ink on white); false when the file cannot be written.
    bool saveBitmap(const QString &path, int width, int height) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    void beginStroke(const QPointF &point);
    void extendStroke(const QPointF &point);
    void endStroke();

    bool m_on = false;
    bool m_drawing = false;
    QList<QPolygonF> m_strokes;
};
