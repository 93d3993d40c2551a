/*
 * Changes line and fill values of the selected objects and answers the ribbon's questions about
 * them. The setters go through one helper, which opens the undo step, records each object and then
 * runs the setter's lambda on its element. The dialog commands first find a colour to start from,
 * and after a choice update the frame's control and call the plain setter.
 */
#include "LineFillCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"
#include "FrameServices.h"

#include "document/CGBase.h"
#include "document/CWObj.h"

#include "foundation/controls/ColorDialogService.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace LineFillCommands {

namespace {

constexpr COLORREF Black = 0;

// One step under the codes; every selected object is recorded under each, then changed.
template<typename Change>
void change(DesignViewModel &model, std::initializer_list<int> codes, Change apply)
{
    // Taken before the step is opened, so an empty selection leaves no empty step in the undo
    // history.
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    if (selection.empty())
        return;
    // The step itself carries the first code, so the list must not be empty.
    EditSupport::openStep(model, *codes.begin());
    for (CWObj *obj : selection) {
        if (!obj->element())
            continue;
        // All codes are recorded before apply runs, as the records must hold the old values.
        for (int code : codes)
            EditSupport::record(model, code, obj);
        apply(*obj->element());
    }
    EditSupport::changed(model);
}

// The value every selected object shares, when each one qualifies; else black.
template<typename Qualifies, typename Value>
COLORREF sharedColor(const DesignViewModel &model, Qualifies qualifies, Value value)
{
    // Two objects with red lines give red; a red and a blue one give black, and so does an empty
    // selection or one object that does not qualify.
    const auto &selection = model.state().SelectionList;
    std::optional<COLORREF> shared;
    for (CWObj *obj : selection) {
        const CGBase *e = obj->element();
        if (!e || !qualifies(*e))
            return Black;
        if (shared && *shared != value(*e))
            return Black;
        shared = value(*e);
    }
    return shared.value_or(Black);
}

} // namespace

void setLineColor(DesignViewModel &model, COLORREF color)
{
    // Two codes, because setting the colour can also change the line style.
    change(model, {UndoTypeCode::LineFill9, UndoTypeCode::LineFill11}, [color](CGBase &e) {
        e.lineColor = color;
        if (e.lineStyle == LineStyle::None)
            e.lineStyle = LineStyle::Continuous;
    });
}

void lineColorFromControl(DesignViewModel &model)
{
    if (model.frame())
        setLineColor(model, model.frame()->lineColor());
}

void lineColorDialog(DesignViewModel &model, QWidget *owner)
{
    // Checked here as well as in the helper, so that no dialog opens when there is nothing to
    // colour.
    if (model.state().SelectionList.empty())
        return;
    const COLORREF start = sharedColor(
        model, [](const CGBase &e) { return e.lineStyle != LineStyle::None; }, [](const CGBase &e) { return e.lineColor; });
    const std::optional<COLORREF> chosen = ColorDialogs::choose(owner, start);
    if (!chosen)
        return;
    // The control follows the choice, so that lineColorFromControl later applies the same colour.
    if (model.frame())
        model.frame()->setLineColor(*chosen);
    setLineColor(model, *chosen);
}

void noLine(DesignViewModel &model)
{
    change(model, {UndoTypeCode::LineFill11}, [](CGBase &e) {
        e.lineStyle = LineStyle::None;
        e.lineWidth = 0;
    });
}

void setLineStyle(DesignViewModel &model, int style)
{
    change(model, {UndoTypeCode::LineFill11}, [style](CGBase &e) { e.lineStyle = std::uint16_t(style); });
}

void setLineWidth(DesignViewModel &model, int width)
{
    // The width is stored in sixteen bits, so it must lie in 0 to 65535.
    change(model, {UndoTypeCode::LineFill10}, [width](CGBase &e) { e.lineWidth = std::uint16_t(width); });
}

void setFillColor(DesignViewModel &model, COLORREF color)
{
    // Colour and fill switch share one undo code; choosing a colour also turns the fill on.
    change(model, {UndoTypeCode::LineFill8}, [color](CGBase &e) {
        e.fillColor = color;
        e.fill = 1;
    });
}

void fillColorFromControl(DesignViewModel &model)
{
    if (model.frame())
        setFillColor(model, model.frame()->fillColor());
}

void fillColorDialog(DesignViewModel &model, QWidget *owner)
{
    if (model.state().SelectionList.empty())
        return;
    const COLORREF start =
        sharedColor(model, [](const CGBase &e) { return e.fill != 0; }, [](const CGBase &e) { return e.fillColor; });
    const std::optional<COLORREF> chosen = ColorDialogs::choose(owner, start);
    if (!chosen)
        return;
    if (model.frame())
        model.frame()->setFillColor(*chosen);
    setFillColor(model, *chosen);
}

void noFill(DesignViewModel &model)
{
    // The colour is kept, only the switch goes off.
    change(model, {UndoTypeCode::LineFill8}, [](CGBase &e) { e.fill = 0; });
}

bool allWithoutLine(const DesignViewModel &model)
{
    const auto &selection = model.state().SelectionList;
    // all_of is true for an empty range, so the empty selection is ruled out first to keep the
    // mark off.
    return !selection.empty() && std::all_of(selection.begin(), selection.end(), [](CWObj *obj) {
        return obj->element() && obj->element()->lineStyle == LineStyle::None;
    });
}

bool anyWithoutFill(const DesignViewModel &model)
{
    const auto &selection = model.state().SelectionList;
    // An empty selection gives false, and objects without an element are passed over.
    return std::any_of(selection.begin(), selection.end(),
                       [](CWObj *obj) { return obj->element() && obj->element()->fill == 0; });
}

} // namespace LineFillCommands
