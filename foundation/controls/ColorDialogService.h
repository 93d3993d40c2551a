#pragma once

// The colour dialog behind a seam: the design view's colour commands, the colour
// picker's "More Colors..." and the image commands ask through it; the program installs
// the standard dialog (ui/QtColorDialogService), tests a scripted answer, so no test
// waits on a real modal dialog.

#include "platform/win/WinTypes.h"

#include <optional>

class QWidget;

class ColorDialogService
{
public:
    virtual ~ColorDialogService() = default;
    // The dialog fully opened, any colour allowed, starting from initial; the chosen
    // colour, or nothing when the operator cancelled.
    virtual std::optional<COLORREF> chooseColor(QWidget *owner, COLORREF initial) = 0;
};

namespace ColorDialogs {

// The process-wide service (not owned); nullptr uninstalls it.
void install(ColorDialogService *service);
ColorDialogService *installed();
// Without a service nothing can be chosen: the answer is a cancel.
std::optional<COLORREF> choose(QWidget *owner, COLORREF initial);

// Installs a service for one scope and restores the previous one after it.
class ScopedService
{
public:
    explicit ScopedService(ColorDialogService *service) : m_previous(installed()) { install(service); }
    ~ScopedService() { install(m_previous); }
    ScopedService(const ScopedService &) = delete;
    ScopedService &operator=(const ScopedService &) = delete;

private:
    ColorDialogService *m_previous;
};

} // namespace ColorDialogs
