#pragma once

// The size page and the image page both show the rotation. A rotation the operator
// changes on one page is put into the other's box; the guard keeps that box's own
// change notification from putting it back, so the two never echo each other.

#include <functional>
#include <vector>

class RotationEcho
{
public:
    using SetRotation = std::function<void(int degrees)>;

    void addPage(int pageKind, SetRotation set);
    // A page's rotation changed: every other page takes it, unless this change is
    // itself such an echo.
    void edited(int pageKind, int degrees);

private:
    struct Page {
        int kind;
        SetRotation set;
    };
    std::vector<Page> m_pages;
    bool m_echoing = false;
};
