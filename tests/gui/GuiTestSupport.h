// Helpers shared by the GUI test programs: the application's look, a
// palette whose colours all differ, pictures of the windows.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace gui_test {

// Gives the test application the program's font, as its start-up does.
void UseProgramLook();

// A palette in which every colour the controls draw with is distinct, so
// that a pixel tells which colour it was painted with.
void UseDistinctPalette();

// Saves a picture of `widget` as screenshots/<name>.png under the build folder.
void SaveScreenshot(QWidget& widget, const QString& name);

// Shows a window and waits until it is exposed (and active, when asked).
bool ShowAndWait(QWidget& window, bool activate = false);

// Delivers the events already queued (window-system events, posted events
// such as repaints, and those they post in turn), so that a check of what
// did not happen sees nothing still on its way.
void DrainEvents();

// The grab of a widget as an image of its own pixels.
QImage Grab(QWidget& widget);

}  // namespace gui_test
