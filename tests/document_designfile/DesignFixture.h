#pragma once

// Designs and files for the design file and document tests.

#include "FileBytes.h"
#include "PictureBytes.h"

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/designfile/PurgedObjectKeeper.h"

#include "FakeDesignFileHost.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace Fixture {

inline QByteArray pngBytes(int width = 3, int height = 2, QRgb colour = qRgb(10, 200, 30))
{
    return ::pngBytes(width, height, QColor::fromRgb(colour));
}

inline OwnedPtr<CWObj> makeObject(int type, int side, int panel, int n)
{
    const RECT r{10 + n, 20 + 2 * n, 300 + n, 160 + n};
    OwnedPtr<CWObj> obj = CreateCardObject(side, panel, n % 2, type, r, LineSettings{0x00020001u, 0x00112233u},
                                           FillSettings{1, 0x00445566u, 30});
    CGBase *e = obj->element();
    e->rotation = (n * 90) % 360;
    e->group = n % 3;
    e->laserPower = n % 101;
    if (auto *txt = dynamic_cast<CGTxt *>(e)) {
        txt->text = QStringLiteral("Text %1").arg(n);
        txt->fieldId = n % 4 == 0 ? 2 : -1;
        txt->faceName = QStringLiteral("Liberation Sans");
    } else if (auto *bar = dynamic_cast<CGBar *>(e)) {
        bar->data = QStringLiteral("CODE%1").arg(n);
        bar->fieldId = n % 4 == 0 ? 1 : -1;
    } else if (auto *img = dynamic_cast<CGImg *>(e)) {
        img->fileName = QStringLiteral("photo%1.png").arg(n);
        // Loaded and processed as the program does, so the picture's size and scales
        // are what a reopened file works out again.
        img->LoadFromMemory(pngBytes());
        img->Reprocess();
        img->fieldId = n % 3 == 0 ? 3 : -1;
    }
    return obj;
}

// A picture object for a side's background.
inline OwnedPtr<CWObj> makeBackground(int side)
{
    OwnedPtr<CWObj> obj = makeObject(ObjectType::Image, side, 1, 7 + side);
    static_cast<CGImg *>(obj->element())->background = 1;
    return obj;
}

} // namespace Fixture

// Answers for the undo history: keeps the objects in `keep`, records what was asked.
class RecordingKeeper : public PurgedObjectKeeper
{
public:
    bool KeepsObject(const CWObj &obj) const override
    {
        asked.push_back(&obj);
        return std::find(keep.begin(), keep.end(), &obj) != keep.end();
    }
    void ClearUndo() override { ++clears; }

    std::vector<const CWObj *> keep;
    mutable std::vector<const CWObj *> asked;
    int clears = 0;
};
