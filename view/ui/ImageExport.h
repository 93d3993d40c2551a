#pragma once

// Export Picture: the selected image's picture as shown (effects applied) written to
// a BMP, JPEG or PNG file the operator names.

class DesignViewModel;
class QWidget;

namespace ImageExport {

void exportPicture(DesignViewModel &model, QWidget *owner);

} // namespace ImageExport
