#pragma once

// What every page of the object property dialog shares: the watched value boxes with
// the text each showed last, the 500 ms timer that checks them while the operator
// types, and the rule that a page reports a change only after its own set-up.

#include "properties/SizePage.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class CSpinEdit;
class QGridLayout;
class QLabel;

class PropPage : public QWidget
{
    Q_OBJECT

public:
    explicit PropPage(QWidget *parent = nullptr);

    // Called on every operator change once the page is set up.
    std::function<void()> onModified;

    // The text-change checks of all watched boxes, in the page's order (the timer, and
    // Enter before the dialog's OK).
    void runChecks();

    // A box's changed state and integer position: the typed text times ten to the
    // power of its decimals (truncated) while text was typed, else the position set.
    static SpinReading reading(const CSpinEdit &box);
    static void setUpSpin(CSpinEdit &box, float minimum, float maximum, float step, int decimals,
                          int shownDecimals, int unit, bool wrap = false);
    // Shows a read value when the selection shares it; leaves the box empty otherwise.
    static void showPosition(CSpinEdit &box, bool same, int position);

    // One dot at 300 dots per inch, in millimetres: the step of the length boxes.
    static constexpr float OneDotMm = 0.0847f;

protected:
    // Watches a box: its check runs on the timer and on its change notification.
    void watch(CSpinEdit *box, std::function<void()> linkedUpdate = {});
    void setModified();
    void finishInit() { m_initialised = true; }
    bool initialised() const { return m_initialised; }
    // A group caption followed by an etched line.
    QWidget *sectionHeader(const QString &caption);
    // A value box with its spin buddy beside it, as one layout item (field).
    CSpinEdit *addSpinField(int controlId, QWidget *&field);
    // The two-column grid of the pages: indent, label, field, gap, label, field, and a
    // stretch at the right; group headers span all seven columns.
    QGridLayout *twoColumnGrid();
    void addLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *field, int span = 1);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watched {
        CSpinEdit *box;
        QString lastText;
        std::function<void()> linkedUpdate;
    };
    void check(Watched &w);

    std::vector<Watched> m_watched;
    QTimer m_timer;
    bool m_initialised = false;
};
