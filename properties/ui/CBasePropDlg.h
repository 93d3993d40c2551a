#pragma once

// The fill and line page: fill colour, line colour, line style and line width of all
// selected objects. The colour buttons open the colour picker below themselves.

#include "PropPage.h"

#include "properties/FillLinePage.h"

class CLineCombo;
class CSpinEdit;
class CXTPColorPopupButton;
class RibbonIconSet;

// What a colour picker answered: OK or not, and the colour and flag it hands back.
struct ColorPickerAnswer {
    bool ok = false;
    ColorChoice choice;
};

class CBasePropDlg : public PropPage
{
    Q_OBJECT

public:
    // Runs a picker below the button; the default runs CDlgGalleryColor with the icons.
    using PickColor = std::function<ColorPickerAnswer(QWidget *button, const ColorChoice &current)>;

    CBasePropDlg(ObjPropState &state, const RibbonIconSet *icons, QWidget *parent = nullptr);

    void setPickColor(PickColor pick) { m_pickColor = std::move(pick); }

    void OnInitDialog();
    void GetChanges() const;

    CXTPColorPopupButton *fillButton() const { return m_fillButton; }
    CXTPColorPopupButton *lineButton() const { return m_lineButton; }
    CLineCombo *lineStyleBox() const { return m_lineStyle; }
    CSpinEdit *lineWidthBox() const { return m_lineWidth; }

private:
    void onFillColor();
    void onLineColor();
    void showButtons();

    ObjPropState &m_state;
    FillLinePage m_page;
    PickColor m_pickColor;
    CXTPColorPopupButton *m_fillButton;
    CSpinEdit *m_transparency;
    CXTPColorPopupButton *m_lineButton;
    CLineCombo *m_lineStyle;
    CSpinEdit *m_lineWidth = nullptr;
};
