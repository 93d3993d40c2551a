#include "PropPage.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

PropPage::PropPage(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &PropPage::runChecks);
}

SpinReading PropPage::reading(const CSpinEdit &box)
{
    const SpinValueModel &m = box.model();
    int position = m.position();
    // A text holds at most `decimals` fraction digits, so its position is a whole
    // number; rounding keeps 19.99 from reading as 1998 through the float.
    if (m.textMode())
        position = int(std::lround(double(m.value()) * std::pow(10.0, m.decimals)));
    return {m.valueSet(), position};
}

void PropPage::setUpSpin(CSpinEdit &box, float minimum, float maximum, float step, int decimals, int shownDecimals,
                         int unit, bool wrap)
{
    SpinValueModel &m = box.model();
    m.minimum = minimum;
    m.maximum = maximum;
    m.step = step;
    m.decimals = decimals;
    m.displayDecimals = shownDecimals;
    m.unitCode = unit;
    m.wrap = wrap;
}

void PropPage::showPosition(CSpinEdit &box, bool same, int position)
{
    if (same)
        box.SetPos(position);
    else
        box.clear();
    box.model().setValueSet(same);
}

void PropPage::watch(CSpinEdit *box, std::function<void()> linkedUpdate)
{
    m_watched.push_back({box, box->text(), std::move(linkedUpdate)});
    box->installEventFilter(this);
    connect(box, &CSpinEdit::changeNotified, this, [this, box] {
        for (Watched &w : m_watched) {
            if (w.box == box)
                check(w);
        }
    });
}

void PropPage::runChecks()
{
    for (Watched &w : m_watched)
        check(w);
}

void PropPage::check(Watched &w)
{
    const QString text = w.box->text();
    if (text == w.lastText)
        return;
    w.lastText = text;
    if (!m_initialised)
        return;
    // What the operator typed is a value to report, even before the box is left (Enter
    // or OK while typing); an emptied box (left with only its unit) holds no value.
    w.box->model().setValueSet(std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }));
    setModified();
    if (w.linkedUpdate)
        w.linkedUpdate();
}

void PropPage::setModified()
{
    if (m_initialised && onModified)
        onModified();
}

bool PropPage::eventFilter(QObject *watched, QEvent *event)
{
    // Typing pauses the checks; they run 500 ms after the last key, and then every
    // 500 ms until the next key.
    if (event->type() == QEvent::KeyPress)
        m_timer.stop();
    else if (event->type() == QEvent::KeyRelease)
        m_timer.start();
    return QWidget::eventFilter(watched, event);
}

QWidget *PropPage::sectionHeader(const QString &caption)
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption, header);
    auto *line = new QFrame(header);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(label);
    row->addWidget(line, 1);
    return header;
}

CSpinEdit *PropPage::addSpinField(int controlId, QWidget *&field)
{
    field = new QWidget(this);
    auto *row = new QHBoxLayout(field);
    // The buddy is the box's sibling at its right edge, outside the layout.
    row->setContentsMargins(0, 0, CSpinWnd::kWidth + 1, 0);
    auto *box = new CSpinEdit(field);
    box->setObjectName(QString::number(controlId));
    box->setFixedWidth(110);
    row->addWidget(box);
    field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QGridLayout *PropPage::twoColumnGrid()
{
    auto *grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnMinimumWidth(3, 16);
    grid->setColumnStretch(6, 1);
    return grid;
}

void PropPage::addLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *field, int span)
{
    grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(field, row, column + 1, 1, span, Qt::AlignLeft);
}
