// Long editing sessions through the undo manager, with saves and reopens in between:
// after each undo the design must be what it was before the gesture, after each redo
// what it was after it. Seeded random sessions run next to the scripted reproductions
// of the faults found that way.

#include "UndoSession.h"

#include <gtest/gtest.h>

// The faults found by the random sessions, each as the gestures that showed it.
TEST(UndoSequence, Reproductions)
{
    // The name goes into the failure trace, and run gets a session of its own, so one script's
    // design and history cannot reach the next.
    struct Script {
        const char *name;
        std::function<void(Session &)> run;
    };
    const RECT r{50, 50, 250, 150};
    const std::vector<Script> scripts{
        {"two of four deleted, saved, undone: they came back swapped", [r](Session &s) {
             std::vector<CWObj *> abcd;
             // The second and third of four neighbours go in one step, and the save comes while
             // they are deleted. The single undo then has to put both back between the first and
             // the last, in the order they had.
             for (int i = 0; i < 4; ++i)
                 abcd.push_back(s.draw(ObjectType::Rectangle, Panel::Colour, r));
             s.remove({abcd[1], abcd[2]});
             s.save();
             s.undoOne();
         }},
        {"a paste undone, saved and redone", [r](Session &s) {
             CWObj *a = s.draw(ObjectType::Text, Panel::Colour, r);
             CWObj *b = s.draw(ObjectType::Oval, Panel::Colour, r);
             s.draw(ObjectType::Line, Panel::Colour, r);
             s.paste({a, b});
             // The copies are undone before the save, so during the write they are deleted objects
             // known only to the redo side. The redo then needs these same objects again.
             s.undoOne();
             s.save();
             s.redoOne();
         }},
        {"a delete and a layer order across a save", [r](Session &s) {
             std::vector<CWObj *> abcd;
             for (int i = 0; i < 4; ++i)
                 abcd.push_back(s.draw(ObjectType::Rectangle, Panel::Colour, r));
             s.remove({abcd[1]});
             // Sending the last object to the back turns the live order a, c, d into d, a, c. The
             // first save runs with both steps undoable, the second with both redoable, so each
             // direction is tried across a write.
             s.order(abcd[3], false);
             s.save();
             s.undoOne();
             s.undoOne();
             s.save();
             s.redoOne();
             s.redoOne();
         }},
        {"a panel move from the middle of its layer", [r](Session &s) {
             CWObj *a = s.draw(ObjectType::Rectangle, Panel::Colour, r);
             CWObj *b = s.draw(ObjectType::Text, Panel::Colour, r);
             s.draw(ObjectType::Oval, Panel::Colour, r);
             s.draw(ObjectType::Line, Panel::Overlay, r);
             s.panelMove({b}, Panel::Overlay);
             // By now b has left the list that a sits in. The undos must run in reverse order,
             // first a and then b, for each to return to the place it was taken from.
             s.panelMove({a}, Panel::Fluorescent);
             s.undoOne();
             s.undoOne();
             s.redoOne();
         }},
        {"two adjacent objects moved to the overlay together, undone: they came back swapped", [r](Session &s) {
             CWObj *a = s.draw(ObjectType::Rectangle, Panel::Colour, r);
             CWObj *b = s.draw(ObjectType::Barcode, Panel::Colour, r);
             s.draw(ObjectType::Oval, Panel::Colour, r);
             // Both objects go in one call and form one step, so the single undo below has to
             // return the pair together and in order.
             s.panelMove({a, b}, Panel::Overlay);
             s.undoOne();
         }},
        {"a background image removed, its address taken by new objects", [r](Session &s) {
             CWObj *bg = s.backgroundAdd(0);
             s.edit(bg, editNamed("image contrast"));
             // Removing the background destroys its object, while the steps for adding and editing
             // it are still on the undo list. The six images drawn next may be allocated at the
             // freed address, so a step that went by address alone could take one of them for the
             // background.
             s.backgroundRemove();
             for (int i = 0; i < 6; ++i)
                 s.draw(ObjectType::Image, Panel::Colour, r);
             s.undoOne();
             s.undoOne();
         }},
        {"no outline but a line width, reopened", [r](Session &s) {
             CWObj *a = s.draw(ObjectType::Rectangle, Panel::Colour, r);
             // A width of 5 with no outline has nothing to show on the card, yet it is part of the
             // stored object. The reopen compares stored bytes, so a width lost in writing or
             // reading is reported.
             s.edit(a, Edit{"no outline", UndoTypeCode::LineFill8, AnyType, [](CWObj *o, std::mt19937 &) {
                                o->element()->lineStyle = LineStyle::None;
                                o->element()->lineWidth = 5;
                            }});
             s.reopen();
         }},
        {"an image without a picture turned, zoomed and moved to the black panel", [r](Session &s) {
             // Placed rather than drawn, because draw would load a picture. The image is thus part
             // of the start design and has no step of its own.
             CWObj *img = s.place(ObjectType::Image, 0, Panel::Colour, r);
             s.edit(img, editNamed("image rotation"));
             s.edit(img, editNamed("image zoom"));
             s.panelMove({img}, Panel::Black);
             s.undoOne();
             s.undoOne();
             // After three steps and two undos only the rotation is still applied. Loading a
             // picture records a new second step, which discards the undone zoom and panel move.
             s.pictureLoad(img, 1);
         }},
        {"a first picture undone, then bound to a field whose file is gone and unbound", [r](Session &s) {
             CWObj *img = s.draw(ObjectType::Image, Panel::Colour, r);
             s.pictureLoad(img, 2);
             s.undoOne();
             // Field 4 holds the path of a file the session never creates. The unbinding with -1
             // then skips the update from the field, so the image keeps whatever the failed lookup
             // left it with.
             s.bind(img, 4, UndoTypeCode::FieldBinding);
             s.bind(img, -1, UndoTypeCode::FieldManager);
             s.undoOne();
             s.undoOne();
         }},
        {"a panel move undone after a save dropped an object before it", [r](Session &s) {
             s.draw(ObjectType::Rectangle, Panel::Colour, r);
             s.draw(ObjectType::Oval, Panel::Colour, r);
             s.undoOne(); // the oval stays deleted, and no step will know it
             CWObj *b = s.draw(ObjectType::Text, Panel::Colour, r);
             s.draw(ObjectType::Line, Panel::Colour, r);
             // The list holds the rectangle, the deleted oval, the text and the line, so the text
             // is moved from index 2. Once the save has dropped the oval, its right place is index
             // 1, and the undo must land there.
             s.panelMove({b}, Panel::Overlay);
             s.save();
             s.undoOne();
         }},
        {"two panel moves out of one layer, a save dropping objects between them", [r](Session &s) {
             s.draw(ObjectType::Rectangle, Panel::Colour, r);
             s.draw(ObjectType::Oval, Panel::Colour, r);
             s.undoOne();
             CWObj *line = s.draw(ObjectType::Line, Panel::Colour, r);
             s.draw(ObjectType::RoundRect, Panel::Colour, r);
             CWObj *image = s.draw(ObjectType::Image, Panel::Colour, r);
             s.panelMove({image}, Panel::Overlay);
             s.draw(ObjectType::Rectangle, Panel::Colour, r);
             s.undoOne();
             // The image left from index 4 and the line now leaves from index 2, with the deleted
             // oval at index 1 before both. When the save drops the oval, the places belong at 3
             // and 1, so both recorded steps have to follow the change.
             s.panelMove({line}, Panel::Fluorescent);
             s.save();
             s.undoOne();
             s.undoOne();
         }},
        {"portrait fitting switched on under a fitted zoom, undone", [r](Session &s) {
             CWObj *image = s.draw(ObjectType::Image, Panel::Colour, r);
             s.edit(image, editNamed("image portrait"));
             s.undoOne();
         }},
        {"a picture bound to a field that names no file, then to a photo, undone", [r](Session &s) {
             CWObj *img = s.draw(ObjectType::Image, Panel::Colour, r);
             s.bind(img, 2, UndoTypeCode::FieldBinding);
             // Field 2 holds the text 12345 and field 3 the path of the second picture. The undo
             // must go back to the binding to field 2 with the content it gave, not to the picture
             // the image was drawn with.
             s.bind(img, 3, UndoTypeCode::FieldManager);
             s.undoOne();
         }},
    };
    for (const Script &script : scripts) {
        SCOPED_TRACE(script.name);
        // The fixed seed makes the random choices inside the gestures, such as which picture a
        // drawn image loads, the same for a script on each run.
        Session session(1);
        script.run(session);
        // Takes the script's remaining steps back to the start design and then redoes them all,
        // including those the script itself had undone. Failures are reported by the session, so
        // nothing needs asserting here.
        session.undoAllRedoAll();
    }
}

// Seeded sessions of random gestures; a dozen in the ordinary run. For a longer search
// by hand set KALVIO_UNDO_SESSIONS, KALVIO_UNDO_FIRST_SEED and KALVIO_UNDO_GESTURES.
TEST(UndoSequence, RandomSessionsUndoAndRedoToTheSameDesigns)
{
    // An unset or non-numeric variable reads as 0, so the larger value wins and the default
    // applies. The defaults are also lower limits: asking for 5 sessions still runs 12.
    const int sessions = std::max(12, qEnvironmentVariableIntValue("KALVIO_UNDO_SESSIONS"));
    const int first = std::max(1, qEnvironmentVariableIntValue("KALVIO_UNDO_FIRST_SEED"));
    const int gestures = std::max(120, qEnvironmentVariableIntValue("KALVIO_UNDO_GESTURES"));
    for (int seed = first; seed < first + sessions; ++seed) {
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        Session session{unsigned(seed)};
        // Stops at the first failure, since the design no longer matches the recorded history and
        // later differences would only follow from that one.
        for (int i = 0; i < gestures && !session.failed(); ++i)
            session.randomGesture();
        session.undoAllRedoAll();
        if (session.failed())
            break;
    }
}
