/*
 * Gives tile pages a shared way to choose the first tile, refresh one and name an encoding kind.
 */
#include "TemplateTiles.h"

#include "shell/templates/TemplateWizardRules.h"

#include "foundation/controls/ui/CImageButton.h"
#include "foundation/texts/TextLookup.h"
#include "properties/ui/CImageViewer.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace TemplateTiles {

void postClickOnFirst(CImageViewer *tiles)
{
    if (tiles->buttons().isEmpty())
        return;
    CImageButton *first = tiles->buttons().first();
    const QPointF centre(first->width() / 2.0, first->height() / 2.0);
    // Posted, not sent: the press is handled once the event loop runs, after the calling page's
    // constructor has finished. Qt deletes the event after delivery.
    QCoreApplication::postEvent(first, new QMouseEvent(QEvent::MouseButtonPress, centre, first->mapToGlobal(centre),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

void keepChoice(CImageButton *tile)
{
    if (tile)
        tile->update();
}

QString encodingText(int kind)
{
    QStringList parts;
    // Two ids give "A + B", one gives "A" alone, and none gives an empty string.
    for (const QString &id : TemplateWizard::encodingSummaryIds(kind))
        parts << Utils::GetMsgString(id);
    return parts.join(QStringLiteral(" + "));
}

} // namespace TemplateTiles
