#pragma once

// An edit laid over a list cell to edit its text in place. It opens as the key that
// started it asks (caret at the end, text selected, or the key typed over the text),
// grows to the right while the user types, and on losing the focus reports the
// result once (signal `ended` and the window message UM_INLINEEDIT_END to its parent)
// and closes and deletes itself. The creator keeps no ownership.

#include "platform/win/WindowMessage.h"

#include <QLineEdit>

constexpr UINT UM_INLINEEDIT_END = 0xA049;

// What the editor reports when it ends. Sent by address as the message's lParam; it
// lives only during the send.
struct InlineEditResult
{
    QWidget *editor = nullptr;
    int controlId = 50;
    int code = -176; // the list's end-of-label-edit code
    int row = 0;
    int column = 0;
    QString text;
    int endKey = 0; // 0 plain focus loss, 27 Escape, 9 Tab, 13 Enter, 33-40 paging/arrows
};

class CInlineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // Key codes a start key may be: 1 (opened by the program, arrows edit), Backspace 8,
    // Tab 9, Enter 13, space 32, Page Up 33 … Down 40, or a character code to type.
    static constexpr int kStartByProgram = 1;
    static constexpr int kControlId = 50;

    CInlineEdit(QWidget *parent, const QRect &cell, int row, int column, const QString &text, int startKey);

    int row() const { return m_row; }
    int column() const { return m_column; }
    int endKey() const { return m_endKey; }

Q_SIGNALS:
    void ended(const InlineEditResult &result);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void finishWith(int endKey);
    void grow();

    int m_row;
    int m_column;
    QString m_startText;
    int m_endKey = 0;
    bool m_arrowNavigation;
    bool m_ended = false;
};
