// DialogUnits.h - dialog units to the window's logical pixels, with the base units of an
// 8-point dialog font at 96 dpi; the toolkit scales logical pixels by the screen's
// device pixel ratio, so a dialog keeps its proportions on every screen.
#pragma once

#include <QRect>

namespace qtwin {

// Base units: 6 px per 4 horizontal units, 13 px per 8 vertical units.
constexpr int BASE_X_PX = 6, BASE_X_UNITS = 4;
constexpr int BASE_Y_PX = 13, BASE_Y_UNITS = 8;
// The dialog font's em height in logical pixels (8 pt at 96 dpi, rounded as the
// device's framework rounds it).
constexpr int FONT_PIXELS = 10;

// a * b / c rounded half away from zero, as dialog templates are converted.
constexpr int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

constexpr int DluX(int units) { return MulDivRound(units, BASE_X_PX, BASE_X_UNITS); }
constexpr int DluY(int units) { return MulDivRound(units, BASE_Y_PX, BASE_Y_UNITS); }

// Position and size converted one by one, as a dialog template's fields are.
inline QRect DluRect(int x, int y, int w, int h) {
  return QRect(DluX(x), DluY(y), DluX(w), DluY(h));
}

}  // namespace qtwin
