#pragma once
// The picture of a view net as a Qt image: true-colour pictures as 32-bit RGB, indexed ones as
// 8-bit images with their 256-colour table.

#include <QImage>

#include "gfx/bitmap.h"

namespace moravane {

// An image that shares the bitmap's pixels, for painting: valid while the bitmap is neither
// changed nor resized. Null for an empty bitmap.
QImage PictureImage(const TBitmap& picture);

// An image with its own copy of the pixels (and the colour table), for the clipboard.
QImage CopyOfPicture(const TBitmap& picture);

}  // namespace moravane
