#pragma once

// The work behind the face library's entry points, on OpenCV images. Kept apart from
// the exports so that the tests reach the steps one by one.

#include "FaceKit.h"

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <memory>
#include <string>

namespace facekit {

struct Context
{
    cv::Mat picture; // held only inside one CVAutomation call
    std::unique_ptr<cv::CascadeClassifier> classifier;
};

// Whether the picture is one the library takes.
bool isValidPicture(const FaceKitPicture &picture, const void *rows);

// Copies the caller's bottom-up rows into the context as a top-down BGR picture:
// -2 for an invalid picture, -3 when the context already holds one, -5 on failure.
int loadPicture(Context &context, const FaceKitPicture &picture, const void *rows);

// The widest face of the held picture, or the whole picture; -2 without a picture,
// -3 without a classifier object, -6 on failure.
int detectFace(Context &context, int32_t face[4]);

// Stretches the brightness (FACEKIT_STRETCH_BRIGHTNESS) and the saturation
// (FACEKIT_STRETCH_SATURATION) of the held picture; -5 without one, -6 on failure.
int autoLevel(Context &context, int mode);

// Spreads the levels of one 8-bit channel between its 0.2 % and 0.1 % tails over
// 0-255; a picture of other channels, or one already spread, is left as it is.
void stretchChannel(cv::Mat &channel);

// UTF-16 to UTF-8, for the folder text.
std::string utf8Of(const char16_t *text);

} // namespace facekit
