/*
 * Keeps a line edit and a number model in step and places a spin control beside the edit. Typing
 * goes from textChanged to the model; stepping and setting go to the model first and come back
 * through onTextWritten. Both ways end in raiseChange, where the model decides whether
 * changeNotified is emitted. The move, resize, show, hide and enable handlers make the spin follow
 * the edit.
 */
#include "CSpinEdit.h"

#include "CSpinWnd.h"

#include <QApplication>
#include <QKeyEvent>

CSpinEdit::CSpinEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_model.onTextWritten = [this] { onTextWritten(); };
    connect(this, &QLineEdit::textChanged, this, &CSpinEdit::onUserEdited);
    // The spin is a sibling, so it lies beside the edit rather than inside it.
    if (parentWidget()) {
        m_spin = new CSpinWnd(this, parentWidget());
        placeSpin();
    }
}

CSpinEdit::~CSpinEdit()
{
    // The spin is a child of the edit's parent, so it would stay behind if the edit alone were
    // deleted.
    delete m_spin;
}

void CSpinEdit::SetValue(float value)
{
    m_model.setValue(value);
}

void CSpinEdit::SetPos(int position)
{
    m_model.setPos(position);
}

float CSpinEdit::GetValue() const
{
    return m_model.value();
}

void CSpinEdit::StepUp()
{
    step(true);
}

void CSpinEdit::StepDown()
{
    step(false);
}

void CSpinEdit::step(bool up)
{
    if (up)
        m_model.stepUp();
    else
        m_model.stepDown();
    // Selects the number from the start of the text after a step; a length of 0 leaves the
    // selection alone.
    const int length = m_model.numberSelectionLength();
    if (length > 0)
        setSelection(0, length);
}

void CSpinEdit::onUserEdited(const QString &text)
{
    m_model.setText(text);
    raiseChange();
}

void CSpinEdit::onTextWritten()
{
    // An equal text is not written again, which keeps the caret in place, but the change is still
    // raised.
    if (text() != m_model.text()) {
        // Without the blocker setText would run onUserEdited, feeding the text back to the model
        // and raising the change twice.
        const QSignalBlocker blocker(this);
        setText(m_model.text());
    }
    raiseChange();
}

void CSpinEdit::raiseChange()
{
    QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus && (focus == this || isAncestorOf(focus));
    if (m_model.notifyChange(focusInside))
        Q_EMIT changeNotified();
}

void CSpinEdit::keyPressEvent(QKeyEvent *event)
{
    // Up and Down step the value and are not passed to the line edit.
    if (event->key() == Qt::Key_Up) {
        StepUp();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        StepDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool CSpinEdit::event(QEvent *event)
{
    // Tab moves the focus before keyPressEvent sees it; catch it here, tell the owner
    // (as writing the edit's own text again does) and let it go on.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            m_model.tabPressed();
            m_model.setText(text());
            raiseChange();
        }
    }
    return QLineEdit::event(event);
}

void CSpinEdit::focusOutEvent(QFocusEvent *event)
{
    // The model gets the final text before it is told of the focus loss.
    m_model.setText(text());
    m_model.focusLost();
    QLineEdit::focusOutEvent(event);
}

void CSpinEdit::placeSpin()
{
    if (!m_spin)
        return;
    const QRect r = geometry();
    // right() is the last pixel inside: an edit at x 10 and 50 wide has right() 59, so the spin
    // starts at 60.
    m_spin->setGeometry(r.right() + 1, r.top(), CSpinWnd::kWidth, r.height());
}

void CSpinEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeSpin();
}

void CSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeSpin();
}

void CSpinEdit::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    if (m_spin)
        m_spin->show();
}

void CSpinEdit::hideEvent(QHideEvent *event)
{
    QLineEdit::hideEvent(event);
    // A sibling is not hidden along with the edit, so it has to be done here.
    if (m_spin)
        m_spin->hide();
}

void CSpinEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // The enabled state does not pass between siblings either; without this the spin of a disabled
    // edit would stay active.
    if (event->type() == QEvent::EnabledChange && m_spin)
        m_spin->setEnabled(isEnabled());
}
