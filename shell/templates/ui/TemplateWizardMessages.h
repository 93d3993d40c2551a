#pragma once

// The messages the wizard's pages post to the wizard: Next enabled or disabled after a
// choice, and the Escape and Return keys, which the wizard handles for every page.

class QKeyEvent;
class QWidget;

namespace TemplateWizardMessages {

// UM_WIZARD_ENABLENEXT (WM_APP + 6): wParam not 0 enables Next.
constexpr unsigned EnableNext = 0x8006;

void postEnableNext(QWidget *wizard, bool enable);
// Escape and Return are posted to the wizard (true); other keys are the page's.
bool forwardKey(QWidget *wizard, const QKeyEvent *event);

} // namespace TemplateWizardMessages
