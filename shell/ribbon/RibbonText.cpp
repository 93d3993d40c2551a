/*
 * Splits a stored text at its commas.
 */
#include "shell/ribbon/RibbonText.h"

#include <QStringList>

RibbonText RibbonText::parse(const QString &text)
{
    RibbonText result;
    if (!text.contains(u',')) {
        result.caption = text;
        return result;
    }
    const QStringList parts = text.split(u',');
    result.hasParts = true;
    result.toolTip = parts.value(0);
    // An empty or absent caption falls back to the tooltip: "Save,,S" gives the caption "Save".
    result.caption = parts.value(1).isEmpty() ? parts.value(0) : parts.value(1);
    result.keyTip = parts.value(2);
    return result;
}
