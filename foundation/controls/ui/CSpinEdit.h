#pragma once

// A one-line edit for a number and its unit ("12.50 mm") with a small up-down control
// glued to its right edge. The value rules live in SpinValueModel; this widget mirrors
// the text, steps on Up/Down and the spin, snaps on focus loss, and tells its owner of
// a change (changeNotified) after a step, Tab, focus loss or a text written while the
// focus is elsewhere, but not for each key typed.

#include "foundation/controls/SpinValueModel.h"

#include <QLineEdit>
#include <QPointer>

class CSpinWnd;

class CSpinEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CSpinEdit(QWidget *parent = nullptr);
    ~CSpinEdit() override;

    // The settings (decimals, unit, limits, step, wrap) are written here directly.
    SpinValueModel &model() { return m_model; }
    const SpinValueModel &model() const { return m_model; }

    void SetValue(float value);
    void SetPos(int position);
    float GetValue() const;

    void StepUp();
    void StepDown();

    CSpinWnd *spin() const { return m_spin; }

Q_SIGNALS:
    // The edit's change notification as the owner receives it.
    void changeNotified();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onUserEdited(const QString &text);
    void onTextWritten();
    void raiseChange();
    void step(bool up);
    void placeSpin();

    SpinValueModel m_model;
    QPointer<CSpinWnd> m_spin;
};
