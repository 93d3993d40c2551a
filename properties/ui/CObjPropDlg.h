#pragma once

// The "Object Property" dialog: edits every selected card object at once through one
// tab per page that applies to the selection. The view scans the selection into the
// state first; Preview and OK gather what the pages report into the change mask and
// send it to the view to apply.

#include "foundation/controls/ui/CBaseDialog.h"
#include "platform/win/WindowMessage.h"
#include "properties/ObjPropState.h"
#include "properties/RotationEcho.h"

#include <QPointer>

#include <functional>

class CBarPropDlg;
class CBasePropDlg;
class CDataPropDlg;
class CImgPropDlg;
class CLaserPropDlg;
class CSizePropDlg;
class CTxtPropDlg;
class PictureFileDialog;
class QCheckBox;
class QPushButton;
class QTabWidget;
class RibbonIconSet;

class CObjPropDlg : public CBaseDialog
{
    Q_OBJECT

public:
    // activeView receives WM_OBJPROP_APPLY; postCommand routes a command to it (the
    // "Set As Default" command after OK). icons: the ribbon's icons for the colour picker.
    CObjPropDlg(ObjPropState &state, QObject *activeView, std::function<void(int)> postCommand,
                const RibbonIconSet *icons, int selectedTypeBits, QWidget *parent = nullptr);
    ~CObjPropDlg() override;

    // The whole gather into the change mask.
    void GetChanges();
    void SetModified();
    bool isModified() const { return m_modified; }

    // The page kinds of the tabs, in tab order.
    std::vector<int> tabKinds() const;
    QTabWidget *tabs() const { return m_tabs; }
    CBasePropDlg *fillLinePage() const { return m_fillLine; }
    CSizePropDlg *sizePage() const { return m_size; }
    CDataPropDlg *dataPage() const { return m_data; }
    CImgPropDlg *imagePage() const { return m_image; }
    CTxtPropDlg *textPage() const { return m_text; }
    CBarPropDlg *barcodePage() const { return m_barcode; }
    CLaserPropDlg *laserPage() const { return m_laser; }
    // Browse on the data page opens the view's picture file dialog.
    void setPictureFileDialog(PictureFileDialog *dialog);
    QPushButton *previewButton() const { return m_preview; }
    QCheckBox *objectFixedBox() const { return m_objectFixed; }
    QCheckBox *setAsDefaultBox() const { return m_setAsDefault; }

    // The pages that show a rotation register here.
    RotationEcho &rotationEcho() { return m_rotationEcho; }

    void accept() override;

private:
    void onPreview();
    void sendApply(LPARAM fromPreview);

    ObjPropState &m_state;
    QPointer<QObject> m_activeView;
    std::function<void(int)> m_postCommand;
    QTabWidget *m_tabs;
    CBasePropDlg *m_fillLine = nullptr;
    CSizePropDlg *m_size = nullptr;
    CDataPropDlg *m_data = nullptr;
    CImgPropDlg *m_image = nullptr;
    CTxtPropDlg *m_text = nullptr;
    CBarPropDlg *m_barcode = nullptr;
    CLaserPropDlg *m_laser = nullptr;
    QPushButton *m_preview;
    QCheckBox *m_setAsDefault;
    QCheckBox *m_objectFixed;
    bool m_modified = false;
    RotationEcho m_rotationEcho;
};
