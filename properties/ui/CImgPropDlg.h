#pragma once

// The image page: zoom method and ratios with the picture's original size, rotation and
// flips, placement in the frame, colour effect, contrast, brightness and opacity, and
// the two automatic options.

#include "PropPage.h"

#include "properties/ImagePage.h"

class CSpinEdit;
class PropCheckBox;
class QComboBox;
class QScrollBar;

class CImgPropDlg : public PropPage
{
    Q_OBJECT

public:
    explicit CImgPropDlg(ObjPropState &state, QWidget *parent = nullptr);

    void OnInitDialog();
    void GetChanges() const;

    // The operator changed the rotation here; the dialog passes it to the size page.
    std::function<void(int degrees)> onRotationEdited;
    void setRotation(int degrees);

    CSpinEdit *box(int controlId) const;
    QComboBox *list(int controlId) const;
    PropCheckBox *check(int controlId) const;
    QScrollBar *bar(int controlId) const;

private:
    struct Effect {
        QScrollBar *bar;
        CSpinEdit *box;
        int (*boxOfBar)(int);
        int (*barOfBox)(int);
    };
    void onZoomMethod();
    void onAlignment(bool horizontal);
    void onRatioEdited(bool horizontal);
    void onBoxEdited(const Effect &effect);
    void onBarMoved(const Effect &effect);
    void onFindPortrait();
    void onAutoEffect();
    void enableRatios(bool on);
    void enablePlacement(bool on);

    ObjPropState &m_state;
    QComboBox *m_zoom, *m_alignX, *m_alignY, *m_colorEffect;
    PropCheckBox *m_keepAspect, *m_flipX, *m_flipY, *m_findPortrait, *m_autoEffect;
    CSpinEdit *m_ratioX, *m_ratioY, *m_width, *m_height, *m_rotation, *m_offsetX, *m_offsetY;
    Effect m_contrast, m_brightness, m_opacity;
};
