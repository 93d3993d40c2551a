#pragma once

// What the image edit dialog edits, without its windows: the four image units (the
// design's, the loaded settings, the working values the controls edit, and the
// effective values the preview shows), the values the four controls show, the preview
// layout at screen scale, dragging, Auto Portrait and Auto Effect through the SDK, the
// two resets, and the settings text that Apply and Apply All store.

#include "ImageEditSdk.h"

#include "database/ImageEditSettings.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class ImageEditModel
{
public:
    // The values the four boxes (and their sliders) show.
    struct Controls {
        int brightness = 0;
        int contrast = 0;
        int zoom = 10000;
        int rotation = 0;
    };
    // Reset modes: what Apply does with the offsets.
    enum ResetMode { Loaded = 0, Saved = 1, Default = 2 };

    // The SDK is not owned and may be null (every call then fails with -1).
    explicit ImageEditModel(ImageEditSdk *sdk = nullptr);

    // Opens the device, the design and the field with the picture and reads the field's
    // image unit; puts the settings in. False (the device closed again) on any failure.
    bool load(const QString &designPath, const QString &fieldName, const QString &picturePath,
              const ImageEditSettings &settings);
    // The picture as decoded, before rotation.
    void setSourcePictureSize(QSize size) { m_sourceSize = size; }
    // The start of the dialog: explicit design scale, controls, layout in the preview
    // area, offsets from the laid-out picture and the Auto Portrait round trip.
    void start(const QRect &previewArea);

    // Control changes.
    void setBrightness(int value);
    void setContrast(int value);
    void setRotation(int value);
    void setZoomFromBox(int value);
    void setZoomFromSlider(int value);
    void setAutoPortrait(bool on);
    void setAutoEffect(bool on);
    void setAsSaved();
    void setAsDefault();

    // Dragging in the preview (client pixels).
    bool beginDrag(QPoint point);
    void dragTo(QPoint point);
    void endDrag() { m_dragging = false; }
    bool isDragging() const { return m_dragging; }

    // A new preview area: lay out again.
    void layout(const QRect &previewArea);

    // The ten values Apply and Apply All store.
    ImageEditSettings storedSettings() const;

    const Controls &controls() const { return m_controls; }
    bool autoPortrait() const { return m_working.autoPortrait != 0; }
    bool autoEffect() const { return m_working.autoEffect != 0; }
    int resetMode() const { return m_resetMode; }
    int displayScale() const { return m_displayScale; }
    QRect previewArea() const { return m_previewArea; }
    QRect frameRect() const { return m_frameRect; }
    QRect pictureRect() const { return m_pictureRect; }
    // The picture as the preview shows it: rotated, lightened.
    QSize pictureSize() const;
    const SdkImageUnit &designUnit() const { return m_design; }
    const SdkImageUnit &loadedUnit() const { return m_loaded; }
    const SdkImageUnit &workingUnit() const { return m_working; }
    const SdkImageUnit &shownUnit() const { return m_shown; }
    int lastSdkResult() const { return m_lastSdkResult; }

private:
    void computeShown();
    void computeDesignScale();
    void roundTrip();
    void sendWorking();
    void setOffsetsFromPicture();
    void controlsFromWorking();
    int portraitZoom() const;
    void changeZoom(int value);
    void placePicture();
    QPoint frameUnits(QPoint point) const;
    int sdk(int result);

    ImageEditSdk *m_sdk;
    SdkImageUnit m_design{};
    SdkImageUnit m_loaded{};
    SdkImageUnit m_working{};
    SdkImageUnit m_shown{};
    ImageEditSettings m_settings;
    Controls m_controls;
    QSize m_sourceSize;
    int m_resetMode = Loaded;
    int m_displayScale = 10000;
    QRect m_previewArea;
    QRect m_frameRect;
    QRect m_pictureRect;
    bool m_dragging = false;
    QPoint m_dragStart;       // frame units
    QPoint m_dragStartOffset; // frame units
    int m_lastSdkResult = 0;
};
