// WindowPlaces.h - where the program's windows go on the screen: a remembered place
// brought back inside the screen's available area, a tool window beside its owner.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace qtwin {

// The screen that holds `point`; else the screen of `fallback`, else the primary one.
QScreen *ScreenAt(const QPoint &point, const QWidget *fallback);

// `frame` (a window with its frame) no larger than `area` and moved, as little as it
// takes, to lie inside it.
QRect WithinArea(QRect frame, const QRect &area);

// A frame of `wanted` size (smaller where the area is) beside `owner`: right of it where
// at least `least` is free, else left of it, narrowed to the room there; where neither
// side has that room, the whole size at the roomier side's edge of the area, over the
// owner. Its top is the owner's as far as the area lets it.
QRect BesideOwner(const QRect &owner, QSize wanted, QSize least, const QRect &area);

// A window's frame margins, or `guess` before the window system has given it a frame.
QMargins FrameMargins(const QWidget *window, const QMargins &guess = {});

}  // namespace qtwin
