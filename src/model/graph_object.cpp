/*
 * Turns a map-file record into an object of the class that draws its kind, leaving Points empty.
 */
#include "model/graph_object.h"

#include <cstring>

namespace moravane {

TGraphObject::TGraphObject() { std::memset(Record.Reserved31, ' ', sizeof Record.Reserved31); }

TGraphObject::~TGraphObject() = default;

std::unique_ptr<TGraphObject> MakeGraphObject(const TOverlayRecord& record) {
  std::unique_ptr<TGraphObject> object;
  switch (record.Kind) {
    case kOverlayEllipse: object = std::make_unique<TGraphEllipse>(); break;
    case kOverlayLine: object = std::make_unique<TGraphLine>(); break;
    case kOverlaySpot: object = std::make_unique<TGraphSpot>(); break;
    default: object = std::make_unique<TGraphPen>(); break;
  }
  // Must follow construction: it overwrites the constructor's kind and blanks, so a record of kind
  // 7 stays 7 in a pen.
  object->Record = record;
  return object;
}

}  // namespace moravane
