#pragma once

// ConvertSignatureBitmap: the 24-bit grey copy of an 8-bit signature bitmap. The
// 54-byte header is kept with the pixel offset 54, 7925 pixels per metre both ways,
// 24 bits per pixel and the image and file sizes of the copy; the palette is dropped;
// each pixel value becomes three equal bytes; rows keep their order, padded to four
// bytes. The target is made even when the conversion stops early. 1 when every row
// was written, else 0: not "BM", not 8 bits per pixel, or sizes the file cannot hold.

int ConvertSignatureBitmap(const char *sourcePath, const char *targetPath);
