#pragma once

// A progress bar that paints itself: a two-colour bar with the window text (and the
// percentage) over it, the text in one colour over the bar and another over the rest;
// horizontal or vertical; a marquee mode driven by a timer. It answers the standard
// progress-bar messages and nine of its own (ProgressMessages.h), called directly
// through message() or sent as window messages from any thread. Qt paints into a back
// buffer, so repeated position changes do not flicker.

#include "foundation/controls/ProgressMessages.h"

#include <QBasicTimer>
#include <QWidget>

class CTextProgressCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CTextProgressCtrl(QWidget *parent = nullptr);

    // Handles one message as the window procedure would; unknown messages answer 0.
    LRESULT message(UINT id, WPARAM wParam = 0, LPARAM lParam = 0);

    // The window text drawn on the bar.
    void setText(const QString &text);
    QString text() const { return m_text; }

    // PBS_VERTICAL and PBS_MARQUEE.
    int barStyle() const { return m_style; }
    void setBarStyle(int style);

    int pos() const { return m_pos; }
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    int step() const { return m_step; }
    bool showPercent() const { return m_showPercent; }
    int alignment() const { return m_align; }
    // The marquee limit: how far the position may run so the block leaves the bar.
    int maximumPos() const;

    // The process-wide marquee direction, +1 at start (shared by all bars).
    static int marqueeDirection();
    static void resetMarqueeDirectionForTests();

    QSize sizeHint() const override { return QSize(200, 20); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct Handler;
    static const Handler kHandlers[];

    LRESULT onSetRange(WPARAM, LPARAM);
    LRESULT onSetPos(WPARAM, LPARAM);
    LRESULT onDeltaPos(WPARAM, LPARAM);
    LRESULT onSetStep(WPARAM, LPARAM);
    LRESULT onStepIt(WPARAM, LPARAM);
    LRESULT onSetRange32(WPARAM, LPARAM);
    LRESULT onGetRange(WPARAM, LPARAM);
    LRESULT onGetPos(WPARAM, LPARAM);
    LRESULT onSetBarColour(WPARAM, LPARAM);
    LRESULT onSetBkColour(WPARAM, LPARAM);
    LRESULT onSetMarquee(WPARAM, LPARAM);
    LRESULT onGetBarColour(WPARAM, LPARAM);
    LRESULT onGetBkColour(WPARAM, LPARAM);
    LRESULT onSetTextColour(WPARAM, LPARAM);
    LRESULT onGetTextColour(WPARAM, LPARAM);
    LRESULT onSetBarTextColour(WPARAM, LPARAM);
    LRESULT onGetBarTextColour(WPARAM, LPARAM);
    LRESULT onShowPercent(WPARAM, LPARAM);
    LRESULT onAlignText(WPARAM, LPARAM);
    LRESULT onSetMarqueeSize(WPARAM, LPARAM);

    int setPosition(int position);
    LRESULT packedRange() const;
    COLORREF resolved(COLORREF stored, int role) const;
    LRESULT swapColour(COLORREF &stored, LPARAM value);
    void repaintNow();

    QString m_text;
    int m_style = 0;
    bool m_showPercent = true;
    COLORREF m_barColour = ProgressMessages::kDefaultColour;
    COLORREF m_bkColour = ProgressMessages::kDefaultColour;
    COLORREF m_textColour = ProgressMessages::kDefaultColour;
    COLORREF m_barTextColour = ProgressMessages::kDefaultColour;
    int m_align = 1;
    int m_pos = 0;
    int m_step = 10;
    int m_lower = 0;
    int m_upper = 100;
    int m_marqueeSize = 20;
    QBasicTimer m_marqueeTimer;
};
