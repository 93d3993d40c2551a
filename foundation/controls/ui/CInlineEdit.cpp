/*
 * Runs one in-place edit from its start key to its single report. The constructor lays the edit
 * over the cell and applies the start key; event() catches the ending keys before QLineEdit sees
 * them and passes a code to finishWith, which moves the focus away. The focus loss is the one
 * place that reports the result and closes the edit, so clicking elsewhere ends it the same way
 * with code 0.
 */
#include "CInlineEdit.h"

#include "ControlIds.h"

#include <QKeyEvent>

namespace {

// Windows key codes for the keys that end an edit.
struct KeyCode
{
    int qtKey;
    int code;
};

constexpr KeyCode kNavigationKeys[] = {
    {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},     {Qt::Key_Right, 39},    {Qt::Key_Down, 40},
};

int navigationCode(int qtKey)
{
    for (const KeyCode &k : kNavigationKeys) {
        if (k.qtKey == qtKey)
            return k.code;
    }
    return 0;
}

} // namespace

CInlineEdit::CInlineEdit(QWidget *parent, const QRect &cell, int row, int column, const QString &text, int startKey)
    : QLineEdit(parent), m_row(row), m_column(column), m_startText(text), m_arrowNavigation(startKey != kStartByProgram)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ControlIds::set(this, kControlId);
    setGeometry(cell);
    setFont(parent->font());
    setText(text);
    show();
    setFocus(Qt::OtherFocusReason);

    switch (startKey) {
    case kStartByProgram:
    case 13:
        end(false);
        break;
    case 8:
        // Acts as if Backspace had been typed at the end of the text: "abc" opens as "ab".
        end(false);
        backspace();
        break;
    case 9: case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40:
        selectAll();
        break;
    default:
        // Typing over the full selection replaces the text: "abc" started with 65 opens as "A".
        selectAll();
        insert(QString(QChar(char16_t(startKey))));
        grow();
        break;
    }
}

bool CInlineEdit::event(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QLineEdit::event(event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & Qt::AltModifier)
        return true; // Alt combinations are swallowed
    if (const int code = navigationCode(key->key())) {
        // When the program opened the edit, plain arrows move the caret and only Ctrl with an
        // arrow ends it.
        if (m_arrowNavigation || (key->modifiers() & Qt::ControlModifier)) {
            finishWith(code);
            return true;
        }
        return QLineEdit::event(event);
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        // Must come before finishWith, because the result takes the text during the focus loss
        // inside that call.
        setText(m_startText);
        finishWith(27);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        finishWith(9);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishWith(13);
        return true;
    default:
        break;
    }
    const bool handled = QLineEdit::event(event);
    if (!key->text().isEmpty())
        grow();
    return handled;
}

void CInlineEdit::finishWith(int endKey)
{
    // Set before the focus moves, since focusOutEvent reads it while setFocus is still running.
    m_endKey = endKey;
    // Giving the focus back ends the edit; the focus loss reports it.
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    if (hasFocus())
        clearFocus();
}

void CInlineEdit::grow()
{
    // Leaves room for two spaces and 6 pixels. If that makes 86, and the edit starts at x 50 in a
    // parent whose contents end at x 119, room is 70 and the edit stops at 70. It does not shrink.
    const int wanted = fontMetrics().horizontalAdvance(text() + QStringLiteral("  ")) + 2 * 3;
    if (width() >= wanted || !parentWidget())
        return;
    const int room = parentWidget()->contentsRect().right() + 1 - x();
    const int newWidth = qMin(wanted, room);
    if (newWidth > width())
        resize(newWidth, height());
}

void CInlineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu of the edit itself does not end the edit.
    if (m_ended || event->reason() == Qt::PopupFocusReason)
        return;
    // Set before reporting, so a receiver that moves the focus again cannot cause a second report.
    m_ended = true;
    InlineEditResult result;
    result.editor = this;
    result.row = m_row;
    result.column = m_column;
    result.text = text();
    result.endKey = m_endKey;
    Q_EMIT ended(result);
    if (parentWidget())
        WindowMessage::send(parentWidget(), UM_INLINEEDIT_END, 0, reinterpret_cast<LPARAM>(&result));
    // Queued, because closing deletes the edit and its own event handlers are still on the stack
    // here.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}
