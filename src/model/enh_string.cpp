// Map text items: measuring and drawing.
#include "model/enh_string.h"

namespace moravane {

TEnhString::TEnhString(TCanvas&, const TLogFont&, std::uint32_t, std::string, int, int, TSize) {}
void TEnhString::Draw(TCanvas&, int, int) {}
void TEnhString::Modify(TCanvas&, const TLogFont*, std::uint32_t, const std::string*, const TPoint*, TSize) {}
void TEnhString::Measure(TCanvas&) {}

}  // namespace moravane
