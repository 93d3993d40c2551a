/* The face detection library's entry points, with C linkage.
 *
 * A handle made by CVInit holds the frontal-face classifier loaded from the program
 * folder; CVAutomation finds the widest face in a picture and can stretch the
 * brightness and saturation of its own copy; CVUninit frees the handle. Failures are
 * negative results; nothing is thrown out of the library and nothing is shown. */
#ifndef KALVIO_FACEKIT_H
#define KALVIO_FACEKIT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The picture handed to CVAutomation: the layout of a device-independent bitmap's
 * description. Rows run bottom-up; pixels are blue, green, red (24 bits) or blue,
 * green, red, alpha (32 bits). The pixel rows are passed beside it. */
typedef struct FaceKitPicture {
    int32_t type;         /* 0 */
    int32_t width;
    int32_t height;
    int32_t bytesPerRow;
    uint16_t planes;      /* 0 or 1; not read */
    uint16_t bitsPerPixel;
    void *bits;           /* not read: the rows are the separate argument */
} FaceKitPicture;

/* Mode bits of CVAutomation. */
#define FACEKIT_FIND_FACE 1
#define FACEKIT_STRETCH_BRIGHTNESS 2
#define FACEKIT_STRETCH_SATURATION 4

/* The largest picture accepted, in pixels. */
#define FACEKIT_MAX_PIXELS 25000000LL

/* The classifier file looked for in the program folder. */
#define FACEKIT_CASCADE_FILE "haarcascade_frontalface_default.xml"

/* 0 with a new handle in *handle; -2 for a null argument, -6 for an empty folder. The
 * folder (UTF-16, NUL-terminated) ends in a separator; a classifier file that cannot be
 * loaded leaves the handle without one, and every search then answers the whole
 * picture. */
int32_t CVInit(void **handle, const char16_t *programFolder);

/* 0, or -1 for a null handle. */
int32_t CVUninit(void *handle);

/* 0 on success. faceRect receives left, top, right, bottom in top-down pixels of the
 * picture: the widest face, or the whole picture when none is found. -1 null handle;
 * -2 null picture, FACEKIT_FIND_FACE without faceRect, or a picture outside 24 or 32
 * bits, width and height above 0, at most FACEKIT_MAX_PIXELS, bytesPerRow at least a
 * row's bytes; -5 the picture could not be read; -6 a failure inside the search or the
 * stretching. The caller's pixels are never changed. */
int32_t CVAutomation(void *handle, const FaceKitPicture *picture, const void *rows, int32_t mode,
                     int32_t *faceRect);

#ifdef __cplusplus
}
#endif

#endif /* KALVIO_FACEKIT_H */
