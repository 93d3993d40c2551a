#pragma once

// What the print page shows of a design: each side it uses drawn as it prints, on
// white at card size (page 1 front, page 1 back, page 2 front, page 2 back). A side
// the design does not use stays a null picture.

#include <QImage>

#include <array>

class DesignState;

std::array<QImage, 4> DesignSidePictures(const DesignState &state);
