#pragma once

// The picture commands that ask for a file: a new picture for the selected image, and
// background editing of the current side with its background picture. Also the image
// file dialog other commands share, and the save-and-show-again step of the design.

#include <QString>

class DesignViewModel;
class QWidget;

namespace PictureFileCommands {

// The open dialog for a picture, starting in the folder of initialPath with its file
// name preset (paths split at '\' as well as '/'; an empty one starts in the home
// folder). On a choice the buffer holds the path cut to length - 1 characters, length
// becomes the whole path's length and the answer is true.
bool OpenImageFileDialog(QWidget *owner, const QString &initialPath, QString &buffer, int &length);

// Loads a new picture into the primary image; a picture that cannot be loaded is
// reported and the old one stays.
void loadPicture(DesignViewModel &model, QWidget *owner);

// Background editing of the current side on or off; switched on without a background
// object it makes one over the whole card and asks for its picture.
void toggleBackgroundEditing(DesignViewModel &model, QWidget *owner);

// Saves the design to its own file; a failed save is reported in an error box and the
// answer is false.
bool SaveDesign(DesignViewModel &model);
// Saves the design to its file and shows it again; a failed save is reported and
// changes nothing else.
void SaveDesignAndRefresh(DesignViewModel &model);

} // namespace PictureFileCommands
