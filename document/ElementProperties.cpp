/*
 * Moves the properties chosen by a mask between two elements by walking constant tables, so
 * neither copy nor swap names a property itself. Each table row ties one mask bit to a pair of
 * functions, one that copies and one that exchanges. The base table runs for any pair; the tables
 * of a kind run only when both elements cast to that kind, so a text and a barcode share just the
 * base rows. The tables hold no state, and a property joins both operations by gaining a row.
 */
#include "ElementProperties.h"

#include "CGBar.h"
#include "CGImg.h"
#include "CGRRect.h"
#include "CGTxt.h"

#include <array>
#include <utility>

namespace {

// One mask bit and what it moves between two elements of kind E.
template<typename E>
struct Row {
    // Selects the mask word the bit belongs to; the tables use 0, 1 and 2, and the same bit value
    // in another word is a different property.
    int word; // 0 for the first mask word
    std::uint32_t bit;
    // Plain function pointers suffice because the lambdas stored here capture nothing, which also
    // lets the tables be built at compile time.
    void (*copy)(E &to, const E &from);
    void (*swap)(E &a, E &b);
};

// The member pointer is a template argument, not a parameter: a lambda that captured it could not
// become a function pointer.
template<typename E, auto M>
constexpr Row<E> whole(int word, std::uint32_t bit)
{
    return {word, bit, [](E &to, const E &from) { to.*M = from.*M; },
            [](E &a, E &b) { std::swap(a.*M, b.*M); }};
}

// Only the given bits of an integer field.
template<typename E, auto M, std::uint32_t Bits>
constexpr Row<E> bitsOf(int word, std::uint32_t bit)
{
    return {word, bit,
            [](E &to, const E &from) {
                using T = std::remove_reference_t<decltype(to.*M)>;
                // Keeps the target's other bits. With Bits 0x0F, a target of 0x21 and a source of
                // 0x12 give 0x20 | 0x02 = 0x22: the low nibble is taken, the high one stays.
                to.*M = T((to.*M & T(~Bits)) | (from.*M & T(Bits)));
            },
            [](E &a, E &b) {
                using T = std::remove_reference_t<decltype(a.*M)>;
                // Saved before a is overwritten, since b's new bits come from a's old ones.
                const T fromA = T(a.*M & T(Bits));
                a.*M = T((a.*M & T(~Bits)) | (b.*M & T(Bits)));
                b.*M = T((b.*M & T(~Bits)) | fromA);
            }};
}

// A text's length: a source without text empties the target.
template<typename E, auto M>
constexpr Row<E> lengthOf(int word, std::uint32_t bit)
{
    // The copy only ever clears; a source with text leaves the target to the data row. The
    // exchange does nothing because the data row swaps the whole text, and a second swap here
    // would undo the first when both bits are set. An exchange with the length bit alone therefore
    // changes nothing.
    return {word, bit,
            [](E &to, const E &from) {
                if ((from.*M).isEmpty())
                    (to.*M).clear();
            },
            [](E &, E &) {}};
}

// A text: copied only from a source that has one; exchanged whole.
template<typename E, auto M>
constexpr Row<E> textOf(int word, std::uint32_t bit)
{
    return {word, bit,
            [](E &to, const E &from) {
                // With the data bit alone an empty source leaves the target's text. With the
                // length bit too, the length row clears it, and the result is the same whichever
                // row runs first.
                if (!(from.*M).isEmpty())
                    to.*M = from.*M;
            },
            [](E &a, E &b) { std::swap(a.*M, b.*M); }};
}

// Lists a mask bit that moves nothing by itself, so that its place in the table stays visible.
template<typename E>
constexpr Row<E> nothing(int word, std::uint32_t bit)
{
    return {word, bit, [](E &, const E &) {}, [](E &, E &) {}};
}

using B = CGBase;
// The array size must equal the number of rows. Too small a size does not compile, while too large
// a one compiles and leaves trailing rows whose function pointers are null.
constexpr std::array<Row<B>, 19> BaseRows{{
    whole<B, &B::side>(0, PropW1::Side),
    whole<B, &B::panel>(0, PropW1::Panel),
    whole<B, &B::fixed>(0, PropW1::Fixed),
    whole<B, &B::x>(0, PropW1::X),
    whole<B, &B::y>(0, PropW1::Y),
    whole<B, &B::width>(0, PropW1::Width),
    whole<B, &B::height>(0, PropW1::Height),
    whole<B, &B::rotation>(0, PropW1::Rotation),
    whole<B, &B::flipX>(0, PropW1::FlipX),
    whole<B, &B::flipY>(0, PropW1::FlipY),
    whole<B, &B::lineStyle>(0, PropW1::LineStyle),
    whole<B, &B::lineWidth>(0, PropW1::LineWidth),
    whole<B, &B::lineColor>(0, PropW1::LineColor),
    whole<B, &B::fill>(0, PropW1::Fill),
    whole<B, &B::fillColor>(0, PropW1::FillColor),
    whole<B, &B::fillTransparency>(0, PropW1::FillTransparency),
    whole<B, &B::laserPower>(0, PropW1::LaserPower),
    whole<B, &B::laserSpeed>(0, PropW1::LaserSpeed),
    whole<B, &B::laserAngle>(0, PropW1::LaserAngle),
}};

using R = CGRRect;
// Kept apart from the base rows because the field does not exist in CGBase; the cast in copy and
// swap decides which elements have it.
constexpr std::array<Row<R>, 1> RadiusRows{{whole<R, &R::radius>(0, PropW1::CornerRadius)}};

using T = CGTxt;
// The four style rows share styleBits and the two alignment rows share one byte, so each must move
// its own bits only: copying Bold alone must not change Italic. The alignment halves also sit in
// different mask words, horizontal in word 0 and vertical in word 1.
constexpr std::array<Row<T>, 17> TextRows{{
    whole<T, &T::fontSize>(0, PropW1::FontSize),
    bitsOf<T, &T::styleBits, TextStyle::Bold>(0, PropW1::Bold),
    bitsOf<T, &T::styleBits, TextStyle::Italic>(0, PropW1::Italic),
    bitsOf<T, &T::styleBits, TextStyle::Underline>(0, PropW1::Underline),
    bitsOf<T, &T::styleBits, TextStyle::StrikeOut>(0, PropW1::StrikeOut),
    whole<T, &T::textColor>(0, PropW1::TextColor),
    whole<T, &T::faceName>(0, PropW1::FaceName),
    whole<T, &T::marginLeft>(0, PropW1::MarginLeft),
    whole<T, &T::marginTop>(0, PropW1::MarginTop),
    whole<T, &T::marginRight>(0, PropW1::MarginRight),
    whole<T, &T::marginBottom>(0, PropW1::MarginBottom),
    bitsOf<T, &T::alignment, 0x0F>(0, PropW1::TextHAlign),
    bitsOf<T, &T::alignment, 0xF0>(1, PropW2::TextVAlign),
    whole<T, &T::textOptions>(1, PropW2::TextOptions),
    lengthOf<T, &T::text>(1, PropW2::TextLength),
    textOf<T, &T::text>(1, PropW2::TextData),
    whole<T, &T::fieldId>(2, PropW3::BoundField),
}};

using I = CGImg;
// Two rows answer to the FileName bit, so the file name and the source path move together and
// cannot be selected separately.
constexpr std::array<Row<I>, 22> ImageRows{{
    whole<I, &I::pixelWidth>(1, PropW2::PixelWidth),
    whole<I, &I::pixelHeight>(1, PropW2::PixelHeight),
    whole<I, &I::scaleX>(1, PropW2::ScaleX),
    whole<I, &I::scaleY>(1, PropW2::ScaleY),
    whole<I, &I::contrast>(1, PropW2::Contrast),
    whole<I, &I::brightness>(1, PropW2::Brightness),
    whole<I, &I::grey>(1, PropW2::Grey),
    whole<I, &I::findPortrait>(1, PropW2::FindPortrait),
    whole<I, &I::autoEffect>(1, PropW2::AutoEffect),
    whole<I, &I::reservedA>(1, PropW2::ReservedA),
    whole<I, &I::reservedB>(1, PropW2::ReservedB),
    whole<I, &I::opacity>(1, PropW2::Opacity),
    bitsOf<I, &I::alignment, 0x0F>(1, PropW2::ImageHAlign),
    bitsOf<I, &I::alignment, 0xF0>(1, PropW2::ImageVAlign),
    whole<I, &I::zoomMethod>(1, PropW2::ZoomMethod),
    whole<I, &I::offsetX>(1, PropW2::OffsetX),
    whole<I, &I::offsetY>(1, PropW2::OffsetY),
    nothing<I>(1, PropW2::FileNameLength), // the name carries its length
    whole<I, &I::fileName>(1, PropW2::FileName),
    whole<I, &I::sourcePath>(1, PropW2::FileName),
    whole<I, &I::raw>(1, PropW2::RawLength),
    whole<I, &I::fieldId>(2, PropW3::BoundField),
}};

using C = CGBar;
// The flag rows split one field over two mask words, with ListOption2 in word 2. BoundField is the
// same bit as in the text and image tables, but a binding moves only between elements of one kind.
constexpr std::array<Row<C>, 13> BarcodeRows{{
    whole<C, &C::typeTag>(1, PropW2::BarcodeType),
    whole<C, &C::size>(1, PropW2::BarcodeSize),
    whole<C, &C::barColor>(1, PropW2::BarColor),
    bitsOf<C, &C::flags, BarcodeFlag::ShowText>(1, PropW2::ShowText),
    bitsOf<C, &C::flags, BarcodeFlag::FitToFrame>(1, PropW2::FitToFrame),
    bitsOf<C, &C::flags, BarcodeFlag::ListOption1>(1, PropW2::ListOption1),
    bitsOf<C, &C::flags, BarcodeFlag::ListOption2>(2, PropW3::ListOption2),
    whole<C, &C::option1>(2, PropW3::Option1),
    whole<C, &C::option2>(2, PropW3::Option2),
    lengthOf<C, &C::data>(2, PropW3::DataLength),
    textOf<C, &C::data>(2, PropW3::Data),
    whole<C, &C::postalCode>(2, PropW3::PostalCode),
    whole<C, &C::fieldId>(2, PropW3::BoundField),
}};

// Properties whose bit is clear keep the target's value. N is deduced from the table, so a longer
// table needs no change here.
template<typename E, size_t N>
void copyRows(const std::array<Row<E>, N> &rows, E &to, const E &from, const ObjPropMask &mask)
{
    for (const Row<E> &row : rows) {
        if (mask.has(row.word, row.bit))
            row.copy(to, from);
    }
}

template<typename E, size_t N>
void swapRows(const std::array<Row<E>, N> &rows, E &a, E &b, const ObjPropMask &mask)
{
    for (const Row<E> &row : rows) {
        if (mask.has(row.word, row.bit))
            row.swap(a, b);
    }
}

// Both elements as kind E, or null.
template<typename E>
std::pair<E *, E *> both(CGBase &a, CGBase &b)
{
    // Both pointers are set or both are null, so callers need to test only the first. A derived
    // element also matches its base kind, and more than one table can apply to the same pair.
    E *ea = dynamic_cast<E *>(&a);
    E *eb = dynamic_cast<E *>(&b);
    return ea && eb ? std::pair<E *, E *>(ea, eb) : std::pair<E *, E *>(nullptr, nullptr);
}

} // namespace

namespace ElementProperties {

void copy(CGBase &to, const CGBase &from, const ObjPropMask &mask)
{
    // Besides saving work, this keeps a copy onto itself from reaching the Reprocess call below.
    if (&to == &from)
        return;
    // The cast is needed because both() takes two mutable references; the copy functions still
    // receive the source as const.
    CGBase &src = const_cast<CGBase &>(from); // read only below
    copyRows(BaseRows, to, from, mask);
    if (auto [t, f] = both<CGRRect>(to, src); t)
        copyRows(RadiusRows, *t, *f, mask);
    if (auto [t, f] = both<CGTxt>(to, src); t)
        copyRows(TextRows, *t, *f, mask);
    if (auto [t, f] = both<CGImg>(to, src); t) {
        copyRows(ImageRows, *t, *f, mask);
        // Runs after all image rows, so that it sees the copied values, and after the base rows,
        // which may have changed the frame size or rotation.
        if (mask.has(1, PropW2::Reprocess))
            t->Reprocess();
    }
    if (auto [t, f] = both<CGBar>(to, src); t)
        copyRows(BarcodeRows, *t, *f, mask);
}

// Follows the same table order as copy, but changes both elements and does not act on the
// Reprocess bit.
void swap(CGBase &a, CGBase &b, const ObjPropMask &mask)
{
    if (&a == &b)
        return;
    swapRows(BaseRows, a, b, mask);
    if (auto [x, y] = both<CGRRect>(a, b); x)
        swapRows(RadiusRows, *x, *y, mask);
    if (auto [x, y] = both<CGTxt>(a, b); x)
        swapRows(TextRows, *x, *y, mask);
    if (auto [x, y] = both<CGImg>(a, b); x)
        swapRows(ImageRows, *x, *y, mask);
    if (auto [x, y] = both<CGBar>(a, b); x)
        swapRows(BarcodeRows, *x, *y, mask);
}

} // namespace ElementProperties
