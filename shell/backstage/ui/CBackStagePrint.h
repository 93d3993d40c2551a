#pragma once

// The backstage's print page: Print and Save Preview at the left, pictures of the
// design's four card sides at the right. The pictures are made when the page shows and
// dropped when it is left.

#include "platform/ui/BackstagePage.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

class CBackStagePrint : public QWidget, public BackstagePage
{
    Q_OBJECT

public:
    static constexpr int kPageId = 2119;
    enum ControlId { PrintId = 1609, SavePreviewId = 1611 };

    struct Hooks
    {
        // The four sides (page 1 front, back, page 2 front, back) on white at card
        // size; a null picture for a side the design does not use.
        std::function<std::array<QImage, 4>()> sidePictures;
        // The design's printer takes the wide card (its pictures have a border).
        std::function<bool()> wideCard;
        std::function<void()> print;
        std::function<void()> savePreview;
    };

    explicit CBackStagePrint(Hooks hooks, QWidget *parent = nullptr);

    bool activatePage() override;
    void deactivatePage() override;
    const std::array<QImage, 4> &pictures() const { return m_pictures; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *savePreviewButton() const { return m_savePreview; }

private:
    class PreviewCanvas;

    Hooks m_hooks;
    std::array<QImage, 4> m_pictures;
    QPushButton *m_print = nullptr;
    QPushButton *m_savePreview = nullptr;
    PreviewCanvas *m_canvas = nullptr;
};
