#pragma once

// The small "Format" progress window (dialog 2432) a long job shows: a card format on
// a print worker, the preview pictures of chosen records on the GUI thread. The job
// opens it, sets its percentage and closes it on every way out.

class FormatProgress
{
public:
    virtual ~FormatProgress() = default;
    virtual void open() = 0;
    virtual void setPercent(int percent) = 0;
    // Hides and ends the window; called on every way out of the job.
    virtual void close() = 0;
};
