#pragma once

// The image edit dialog: fits one record's picture to its image element — brightness,
// contrast, zoom and rotation by slider or box, dragging the picture in the frame,
// Auto Portrait and Auto Effect through the printer SDK, back to the saved or the
// design's settings — and stores the settings text for the current record (Apply) or
// for every selected record (Apply All). The picture is drawn at screen scale inside
// the element's dotted frame, the area outside the frame dimmed.

#include "foundation/controls/ui/CBaseDialog.h"

#include "platform/imagekit/CxxImage.h"
#include "properties/ImageEditModel.h"

#include <QImage>

class CIEdit;
class ImageEditStore;
class QCheckBox;
class QFrame;
class QPushButton;
class QSlider;

class CImageEditDlg : public CBaseDialog
{
    Q_OBJECT

public:
    enum ControlId {
        DialogId = 2135,
        BrightnessSliderId = 1906,
        BrightnessEditId = 1738,
        ContrastSliderId = 1907,
        ContrastEditId = 1739,
        ZoomSliderId = 1912,
        ZoomEditId = 1857,
        RotateSliderId = 1911,
        RotateEditId = 1827,
        AutoPortraitId = 1637,
        AutoEffectId = 1636,
        SetAsSavedId = 1592,
        SetAsDefaultId = 1590,
        ApplyAllId = 1521,
        ApplyId = 1520,
        CancelId = 2,
        TopLineId = 1980,
        BottomLineId = 1981,
    };

    // Neither is owned; both outlive the dialog.
    CImageEditDlg(ImageEditSdk &sdk, ImageEditStore &store, QWidget *parent = nullptr);
    ~CImageEditDlg() override;

    // Prepares the edit before the dialog runs: 1 when the SDK accepted the design, the
    // picture as the field's value and the field's image unit, else 0.
    int LoadFieldImage(const QString &designPath, const QString &fieldName, const QString &picturePath,
                       const ImageEditSettings &settings);
    // Takes the current record row, loads the picture ("M0067" and false when it cannot
    // be read), lays out and fills the controls. exec() runs it first.
    bool OnInitDialog();
    int exec() override;

    ImageEditModel &model() { return m_model; }
    int recordRow() const { return m_row; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Preview;
    friend class Preview;

    void buildControls();
    QSlider *addSlider(int id, int minimum, int maximum, int step);
    void stepSlider(QSlider *slider, int action, int step);
    void commitBox(CIEdit *box);
    // A box still being typed in counts as left before Apply and Apply All.
    void commitBoxes();
    // Puts the model's values into the controls, except into the slider being moved.
    void refresh(const QSlider *origin = nullptr);
    void relayout();
    void paintPreview(QPainter &painter);
    void renderPicture();
    void onApply();
    void onApplyAll();

    ImageEditModel m_model;
    ImageEditStore &m_store;
    QString m_fieldName;
    QString m_picturePath;
    int m_row = -1;
    CxxImage m_source;
    QImage m_rendered;
    int m_renderedKey[3] = {-1, 0, 0};
    bool m_started = false;

    QSlider *m_brightnessSlider = nullptr;
    QSlider *m_contrastSlider = nullptr;
    QSlider *m_zoomSlider = nullptr;
    QSlider *m_rotateSlider = nullptr;
    CIEdit *m_brightnessBox = nullptr;
    CIEdit *m_contrastBox = nullptr;
    CIEdit *m_zoomBox = nullptr;
    CIEdit *m_rotateBox = nullptr;
    QCheckBox *m_autoPortrait = nullptr;
    QCheckBox *m_autoEffect = nullptr;
    QWidget *m_preview = nullptr;
};
