// Drawing of overlay objects in plan view.
#include "model/graph_object.h"

namespace moravane {

void TGraphObject::BeginDraw(TCanvas&) {}
void TGraphObject::Draw(TCanvas&, long double) {}
void TGraphObject::EndDraw(TCanvas&) {}
void TGraphEllipse::Draw(TCanvas&, long double) {}
void TGraphLine::Draw(TCanvas&, long double) {}
void TGraphPen::Draw(TCanvas&, long double) {}
void TGraphSpot::Draw(TCanvas&, long double) {}

}  // namespace moravane
