#pragma once

class QWidget;

// On X a window is mapped before the program has painted it: the program paints only when told
// that the window is on the screen, and that message waits behind whatever the program is busy
// with (the first frames of larger windows, sent whole through the socket, can take hundreds of
// milliseconds). Until then the screen shows what lay beneath, or black.
//
// Paints the window now and gives the picture to the X server as the window's background, which
// the server draws the moment it maps the window: the window is whole on the screen from its
// first instant. The program's own painting covers it as before. Called between the native
// window's making and its mapping (from showEvent); on other platforms, and on an X screen whose
// pixel layout it does not write, it does nothing.
void paintBeforeMapping(QWidget &window);
