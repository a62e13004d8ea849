#pragma once
// A view of a true-colour TBitmap as a QImage, without copying: the bitmap's BGRX words are
// Qt's RGB32 pixels. The image is valid while the bitmap lives and keeps its size.

#include "gfx/bitmap.h"

#include <QImage>

namespace moravane {

inline QImage ImageOf(const TBitmap& bitmap) {
  if (bitmap.IsEmpty() || bitmap.IsIndexed()) return {};
  return QImage(bitmap.Data(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                QImage::Format_RGB32);
}

// The plain colour of a Qt colour.
inline TColour ColourOf(const QColor& c) {
  return Rgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()), static_cast<unsigned>(c.blue()));
}

}  // namespace moravane
