/*
 * Lets the pages reach the wizard by posted events, without knowing its class.
 */
#include "TemplateWizardMessages.h"

#include "platform/win/WindowMessage.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace TemplateWizardMessages {

void postEnableNext(QWidget *wizard, bool enable)
{
    WindowMessage::post(wizard, EnableNext, enable ? 1 : 0);
}

bool forwardKey(QWidget *wizard, const QKeyEvent *event)
{
    const int key = event->key();
    if (!wizard || (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    // A new event is needed because the posted one is handled later, when the original may be
    // gone; Qt owns and deletes it.
    QCoreApplication::postEvent(wizard, new QKeyEvent(QEvent::KeyPress, key, event->modifiers()));
    return true;
}

} // namespace TemplateWizardMessages
