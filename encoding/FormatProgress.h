#pragma once

// The progress window a card format shows while it overwrites the data blocks. The
// encoder runs on a print worker thread; the window's side posts every call to the GUI
// thread and never blocks the worker.

class FormatProgress
{
public:
    virtual ~FormatProgress() = default;
    virtual void open() = 0;
    virtual void setPercent(int percent) = 0;
    // Hides and ends the window; called on every way out of a format.
    virtual void close() = 0;
};
