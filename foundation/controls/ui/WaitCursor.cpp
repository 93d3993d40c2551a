/*
 * Listens to BusyState and swaps cursors when it turns on, then puts them back when it turns off.
 */
#include "WaitCursor.h"

#include "foundation/texts/BusyState.h"

#include <QVariant>
#include <QWidget>

namespace {
// Set on a control while one follower has replaced its cursor, so that a window and a
// control inside it that both follow do not save each other's wait cursor.
constexpr char kApplied[] = "kalvioWaitCursor";
}

void WaitCursor::follow(QWidget *window)
{
    // The window owns the follower as its QObject parent, so it is destroyed with the window.
    new WaitCursor(window);
}

WaitCursor::WaitCursor(QWidget *window) : QObject(window), m_window(window)
{
    connect(&BusyState::instance(), &BusyState::busyChanged, this, [this](bool busy) { apply(busy); });
    // Covers a window that opens while the program is already busy, when no change signal would
    // come.
    apply(BusyState::instance().isBusy());
}

void WaitCursor::apply(bool busy)
{
    if (busy == m_applied)
        return;
    m_applied = busy;
    if (busy) {
        QList<QWidget *> targets{m_window};
        for (QWidget *child : m_window->findChildren<QWidget *>()) {
            // Children without a cursor of their own show the window's, so they need no change.
            if (child->testAttribute(Qt::WA_SetCursor))
                targets.append(child);
        }
        for (QWidget *w : targets) {
            if (w->property(kApplied).toBool())
                continue;
            w->setProperty(kApplied, true);
            // Saved before setCursor(), which would overwrite both the cursor and the attribute
            // tested here.
            m_saved.insert(w, w->testAttribute(Qt::WA_SetCursor) ? std::optional<QCursor>(w->cursor()) : std::nullopt);
            m_changed.append(w);
            w->setCursor(Qt::WaitCursor);
        }
        return;
    }
    // The QPointers skip controls destroyed meanwhile, whose raw keys in m_saved are then not
    // used.
    for (const QPointer<QWidget> &w : std::as_const(m_changed)) {
        if (!w)
            continue;
        w->setProperty(kApplied, QVariant());
        const std::optional<QCursor> own = m_saved.value(w.data());
        if (own)
            w->setCursor(*own);
        else
            w->unsetCursor();
    }
    m_changed.clear();
    m_saved.clear();
}
