#include "gfx/ui/picture_image.h"

namespace moravane {

QImage PictureImage(const TBitmap& picture) {
  if (picture.IsEmpty()) return {};
  // The image never writes to the pixels; the writable form is taken so that giving an indexed
  // image its colour table does not copy them.
  uchar* pixels = const_cast<uchar*>(picture.Data());
  const qsizetype stride = static_cast<qsizetype>(picture.Stride());
  if (!picture.IsIndexed()) return QImage(pixels, picture.Width(), picture.Height(), stride, QImage::Format_RGB32);

  QImage image(pixels, picture.Width(), picture.Height(), stride, QImage::Format_Indexed8);
  QList<QRgb> table(256);
  for (int i = 0; i < 256; ++i) {
    const TColour c = picture.ColourTable().Entry(i);
    table[i] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
  }
  image.setColorTable(table);
  return image;
}

QImage CopyOfPicture(const TBitmap& picture) { return PictureImage(picture).copy(); }

}  // namespace moravane
