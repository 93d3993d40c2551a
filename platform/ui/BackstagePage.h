#pragma once

// What a backstage page may be told: that it is about to be shown (it may refuse, and
// the page shown before stays) and that it was left or the backstage closed. A page
// widget takes part by deriving from this as well as from QWidget.

class BackstagePage
{
public:
    virtual ~BackstagePage() = default;
    // False keeps the previous page.
    virtual bool activatePage() { return true; }
    virtual void deactivatePage() {}
};
