#pragma once

// The frame's status bar: a thin frame in the shadow colour around each of its panes.

#include <QStatusBar>

class SStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit SStatusBar(QWidget *parent = nullptr);

    // The rectangles the frames are drawn on, one per visible pane, left to right.
    QList<QRect> paneFrames() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
