#pragma once

// The barcode page: the symbology from the one- and two-dimensional lists, "Show Digit"
// and "Fit to Frame Width", the Codabar start and stop codes, and the two numeric
// options of the two-dimensional symbologies with their help texts.

#include "PropPage.h"

#include "properties/BarcodePage.h"

class CSpinEdit;
class PropCheckBox;
class QComboBox;
class QLabel;

class CBarPropDlg : public PropPage
{
    Q_OBJECT

public:
    explicit CBarPropDlg(ObjPropState &state, QWidget *parent = nullptr);

    void OnInitDialog();
    void GetChanges() const;

    QComboBox *oneDList() const { return m_oneD; }
    QComboBox *twoDList() const { return m_twoD; }
    QComboBox *startCodeList() const { return m_startCode; }
    QComboBox *stopCodeList() const { return m_stopCode; }
    PropCheckBox *showDigitBox() const { return m_showDigit; }
    PropCheckBox *fitToFrameBox() const { return m_fitToFrame; }
    CSpinEdit *optionBox(int option) const { return option == 1 ? m_option1 : m_option2; }
    QLabel *helpLabel(int controlId) const;

private:
    void onOneDType();
    void onTwoDType();
    void onOptionEdited(int option);
    void enableOptionBoxes(bool on);

    ObjPropState &m_state;
    QComboBox *m_oneD, *m_twoD, *m_startCode, *m_stopCode;
    PropCheckBox *m_showDigit, *m_fitToFrame;
    CSpinEdit *m_option1, *m_option2;
    QLabel *m_startHelp, *m_stopHelp, *m_option1Help, *m_option2Help;
};
