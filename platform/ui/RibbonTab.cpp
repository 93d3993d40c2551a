#include "platform/ui/RibbonTab.h"

#include "platform/ui/RibbonGroup.h"

#include <QEvent>
#include <QFrame>
#include <QStyle>

namespace {

constexpr int Margin = 2;
constexpr int SeparatorWidth = 2;

} // namespace

RibbonTab::RibbonTab(int id, const QString &caption, RibbonBar *bar, QWidget *parent)
    : QWidget(parent), m_id(id), m_caption(caption), m_bar(bar)
{
    setObjectName(QStringLiteral("RibbonTab"));
}

void RibbonTab::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(this);
}

RibbonGroup *RibbonTab::addGroup(int id, const QString &caption)
{
    auto *group = new RibbonGroup(id, caption, m_bar, this);
    // A thin line after every group.
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_groups.append(group);
    m_separators.append(line);
    updateGeometry();
    return group;
}

RibbonGroup *RibbonTab::findGroup(int id) const
{
    for (RibbonGroup *group : m_groups)
        if (group->id() == id)
            return group;
    return nullptr;
}

QSize RibbonTab::sizeHint() const
{
    int width = 2 * Margin;
    for (const RibbonGroup *group : m_groups)
        width += group->widthFor(RibbonGroup::Mode::Large) + SeparatorWidth;
    return {width, RibbonGroup::groupHeight(fontMetrics()) + 2 * Margin};
}

QSize RibbonTab::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void RibbonTab::relayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    using Mode = RibbonGroup::Mode;
    // A page that was hidden still has its old size when it is shown; the page area
    // it fills has the size that counts.
    const int available = parentWidget() ? parentWidget()->contentsRect().width() : width();
    const QRect page(0, 0, available, height());
    QList<Mode> modes(m_groups.size(), Mode::Large);
    QList<int> widths;
    for (const RibbonGroup *group : std::as_const(m_groups))
        widths.append(group->widthFor(Mode::Large));
    const auto total = [&] {
        int sum = 2 * Margin;
        for (int w : std::as_const(widths))
            sum += w + SeparatorWidth;
        return sum;
    };
    // Shrink from the end of the tab: every group to small buttons first, then into
    // popups, one group at a time until the tab fits.
    for (Mode step : {Mode::Small, Mode::Collapsed})
        for (int i = int(m_groups.size()) - 1; i >= 0 && total() > available; --i) {
            const int narrower = m_groups[i]->widthFor(step);
            if (narrower < widths[i]) {
                modes[i] = step;
                widths[i] = narrower;
            }
        }
    // Room left once the end shrank goes back to the groups from the start of the
    // tab, each as large as fits; the first that stays collapsed keeps the rest so.
    for (int i = 0; i < m_groups.size(); ++i) {
        for (Mode step : {Mode::Large, Mode::Small}) {
            if (int(modes[i]) <= int(step))
                break;
            const int wider = m_groups[i]->widthFor(step);
            if (total() - widths[i] + wider <= available) {
                modes[i] = step;
                widths[i] = wider;
                break;
            }
        }
        if (modes[i] == Mode::Collapsed)
            break;
    }
    const int height = RibbonGroup::groupHeight(fontMetrics());
    int x = Margin;
    for (int i = 0; i < m_groups.size(); ++i) {
        m_groups[i]->setMode(modes[i]);
        const QRect group(x, Margin, widths[i], height);
        m_groups[i]->setGeometry(QStyle::visualRect(layoutDirection(), page, group));
        x += widths[i];
        const QRect line(x, Margin, SeparatorWidth, height);
        m_separators[i]->setGeometry(QStyle::visualRect(layoutDirection(), page, line));
        x += SeparatorWidth;
    }
    m_inLayout = false;
}

void RibbonTab::resizeEvent(QResizeEvent *)
{
    relayout();
}

bool RibbonTab::event(QEvent *event)
{
    // A group that changed its size (new caption after a language switch) asks again;
    // a hidden tab is not asked, so it lays its groups out again when it is shown.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange
        || event->type() == QEvent::Show)
        relayout();
    return QWidget::event(event);
}
