#pragma once

// The size page: position, size and rotation of all selected objects, with a scale in
// percent that drives the width and height, linked when "Use Aspect Ratio" is checked.

#include "PropCheckBox.h"
#include "PropPage.h"

class CSpinEdit;
class QCheckBox;

class CSizePropDlg : public PropPage
{
    Q_OBJECT

public:
    explicit CSizePropDlg(ObjPropState &state, QWidget *parent = nullptr);

    void OnInitDialog();
    void GetChanges() const;

    // The operator changed the rotation here: the dialog passes it on to the other page
    // that shows a rotation.
    std::function<void(int degrees)> onRotationEdited;
    // The rotation changed elsewhere.
    void setRotation(int degrees);

    CSpinEdit *box(int controlId) const;
    QCheckBox *keepAspectBox() const { return m_keepAspect; }

private:
    void onLengthEdited(int controlId);
    void onScaleEdited(int controlId);
    void setIfDifferent(CSpinEdit &box, double value);

    ObjPropState &m_state;
    CSpinEdit *m_left, *m_top, *m_width, *m_height, *m_rotation, *m_scaleX, *m_scaleY;
    PropCheckBox *m_keepAspect;
};
