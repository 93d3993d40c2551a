/*
 * Makes elements through a table indexed by object type, and whole card objects in a fixed order:
 * create, place and set up the element, position the handles, then apply the text defaults. The
 * type is checked before either table is indexed, and a bad one gives null.
 */
#include "CardObjectFactory.h"

#include "CGBar.h"
#include "CGImg.h"
#include "CGLine.h"
#include "CGOval.h"
#include "CGRRect.h"
#include "CGRect.h"
#include "CGTrack.h"
#include "CGTxt.h"
#include "ModelCodes.h"

#include <array>

namespace {

// With no environment installed the text keeps the options its constructor gave it.
std::unique_ptr<CGBase> makeText()
{
    auto text = std::make_unique<CGTxt>();
    if (const ModelEnvironment *env = ModelEnvironment::current())
        text->textOptions = std::uint32_t(env->textOption());
    return text;
}

std::unique_ptr<CGBase> makeBarcode()
{
    auto bar = std::make_unique<CGBar>();
    const ModelEnvironment *env = ModelEnvironment::current();
    // Assigns the whole flag word, so the result is either the fit flag alone or 0.
    bar->flags = env && env->barcodeSizeByFrame() ? BarcodeFlag::FitToFrame : 0;
    return bar;
}

// Indexed by object type.
using Maker = std::unique_ptr<CGBase> (*)();
// The order must follow the object type numbers. A missing entry would be a null pointer that
// makeElement would call.
const std::array<Maker, ObjectType::Count> Makers{
    [] { return std::unique_ptr<CGBase>(std::make_unique<CGRect>()); },
    [] { return std::unique_ptr<CGBase>(std::make_unique<CGRRect>()); },
    [] { return std::unique_ptr<CGBase>(std::make_unique<CGOval>()); },
    [] { return std::unique_ptr<CGBase>(std::make_unique<CGLine>()); },
    [] { return std::unique_ptr<CGBase>(std::make_unique<CGImg>()); },
    &makeText,
    &makeBarcode,
};

} // namespace

namespace CardObjectFactory {

std::unique_ptr<CGBase> makeElement(int objectType)
{
    if (!ObjectType::isValid(objectType))
        return nullptr;
    return Makers[size_t(objectType)]();
}

} // namespace CardObjectFactory

OwnedPtr<CWObj> CreateCardObject(int side, int panel, int fixed, int objectType, const RECT &rect,
                                 const LineSettings &line, const FillSettings &fill,
                                 const TextDefaults &textDefaults, const LaserSettings &laser)
{
    if (!ObjectType::isValid(objectType))
        return makeOwned<CWObj>(nullptr);
    OwnedPtr<CWObj> obj =
        createOwned<CWObj>(false, nullptr, objectType, HandleFlagsForObjectType[size_t(objectType)]);
    if (!obj->CreateElement(side, panel, fixed, rect, line, fill, laser))
        return makeOwned<CWObj>(nullptr);
    // Handles follow the element's rectangle, so they are positioned after CreateElement has
    // placed it.
    obj->track().UpdateHandles();
    if (auto *text = dynamic_cast<CGTxt *>(obj->element())) {
        text->fontSize = textDefaults.fontSize;
        // Keeps the low byte: 0x101 becomes 0x01.
        text->styleBits = std::uint8_t(textDefaults.styleBits & 0xFF);
        text->textColor = textDefaults.textColor;
        text->setFaceName(textDefaults.faceName);
    }
    return obj;
}
