#pragma once

// The wait cursor over a window while the program is busy (BusyState on): over the
// window and every control in it, including controls with a cursor of their own
// (edits), which get their own cursor back when the busy state ends.

#include <QCursor>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

class WaitCursor : public QObject
{
    Q_OBJECT

public:
    // Makes `window` follow the busy state for as long as it lives.
    static void follow(QWidget *window);

private:
    explicit WaitCursor(QWidget *window);
    void apply(bool busy);

    QWidget *m_window;
    bool m_applied = false;
    // Controls whose cursor was replaced: their own cursor, or none (unset).
    QHash<QWidget *, std::optional<QCursor>> m_saved;
    QList<QPointer<QWidget>> m_changed;
};
