#pragma once
// Our bitmaps as Qt images, for painting them in windows and putting them on the clipboard:
// true-colour bitmaps as 32-bit RGB (their BGRX words are Qt's RGB32 pixels), indexed ones as 8-bit
// images with their 256-colour table.

#include <QColor>
#include <QImage>

#include "gfx/bitmap.h"

namespace moravane {

// An image that shares the bitmap's pixels, for painting: valid while the bitmap is neither
// changed nor resized. Null for an empty bitmap.
QImage PictureImage(const TBitmap& picture);

// An image with its own copy of the pixels (and the colour table), for the clipboard.
QImage CopyOfPicture(const TBitmap& picture);

// The plain colour of a Qt colour.
inline TColour ColourOf(const QColor& c) {
  return Rgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()), static_cast<unsigned>(c.blue()));
}

}  // namespace moravane
