/*
 * Reads and writes the system clipboard through Qt; without a clipboard object, writing does
 * nothing and reading gives an empty string.
 */
#include "ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Utils {

void SetClipboardText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString GetClipboardText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace Utils
