#pragma once

// The text frame page: the inner spaces in card directions, the alignment, and whether
// the text is fitted into its frame or wrapped.

#include "PropPage.h"

#include "properties/TextPage.h"

class CSpinEdit;
class PropCheckBox;
class QComboBox;

class CTxtPropDlg : public PropPage
{
    Q_OBJECT

public:
    explicit CTxtPropDlg(ObjPropState &state, QWidget *parent = nullptr);

    void OnInitDialog();
    void GetChanges() const;

    CSpinEdit *spaceBox(TextPage::Direction direction) const { return m_spaces[direction]; }
    QComboBox *horizontalList() const { return m_alignX; }
    QComboBox *verticalList() const { return m_alignY; }
    PropCheckBox *fitBox() const { return m_fit; }
    PropCheckBox *wrapBox() const { return m_wrap; }

private:
    void showWrapBoxes();

    ObjPropState &m_state;
    CSpinEdit *m_spaces[TextPage::DirectionCount];
    QComboBox *m_alignX;
    QComboBox *m_alignY;
    PropCheckBox *m_fit;
    PropCheckBox *m_wrap;
    TextPage::WrapBoxes m_wrapState;
};
