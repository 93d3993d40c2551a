#pragma once

// The small "Loading." window shown while an import reads its source, and the guard
// that runs the slow read on a worker while the dialog's thread keeps the dots moving.
// Widgets live on the GUI thread only; the read must not touch widgets.

#include <QLabel>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

class CImportLoadingWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 48;
    static constexpr int kDotInterval = 250;

    CImportLoadingWnd();
    // Placed at the rectangle, shown without taking the focus.
    bool CreatePopup(const QRect &rect);
    QString text() const { return m_text->text(); }
    // One step of the dots: 2, 3, 1, 2, ...
    void stepDots();

private:
    QLabel *m_text;
    QTimer m_timer;
    int m_dots = 1;
};

// The window's place: centred on the program's main window, else on the owner's top
// window, else (or when that is minimised or empty) on the whole virtual screen.
QRect CalcLoadingWindowRect(const QWidget *owner);

class CImportLoadingGuard
{
public:
    explicit CImportLoadingGuard(QWidget *owner) : m_owner(owner) {}

    // Runs the read on a worker with the loading window up; returns once it has ended.
    void run(const std::function<void()> &slowRead);
    // The same for a read of the source at path that may take more memory than there is:
    // false when it ran out, the operator told which file could not be held.
    bool runWithinMemory(const QString &path, const std::function<void()> &slowRead);

private:
    QWidget *m_owner;
};
