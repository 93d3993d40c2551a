#pragma once

// The modal run of a dialog behind a seam: the program runs exec(), a test installs a
// run of its own that drives the dialog and answers for the operator.

#include <functional>

template<typename Dialog>
class DialogRunner
{
public:
    using Run = std::function<int(Dialog &)>;

    // The installed run; an empty one restores exec().
    static void set(Run run) { seam() = std::move(run); }
    static int exec(Dialog &dialog) { return seam() ? seam()(dialog) : dialog.exec(); }

private:
    static Run &seam()
    {
        static Run run;
        return run;
    }
};
