#pragma once

// Where the window's controls stand, in client pixels, as the window definition places them: the
// end-to-end tests and measurements click and read the screen there.

#include <QPoint>

namespace WindowPlaces {

constexpr QPoint windowOrigin(4, 12); // the client area's corner on a screen without a manager
constexpr QPoint testImage(88, 56);
constexpr QPoint comparisonImage(512, 56);
constexpr QPoint squareCentre(200, 200); // of a stimulus
constexpr QPoint testSquareCentre = testImage + squareCentre;
constexpr QPoint comparisonSquareCentre = comparisonImage + squareCentre;
constexpr QPoint nextTrialButton(848 + 76, 580 + 20);
constexpr QPoint saveButton(816 + 12, 592 + 12);
constexpr QPoint closeButton(888 + 54, 628 + 18);
constexpr QPoint comparisonField(524 + 20, 600 + 18);
constexpr QPoint comparisonDownButton(524 + 73 - 10, 600 + 37 - 10); // the field's ▼
constexpr QPoint testSquareField(260 + 20, 596 + 13);
constexpr QPoint comparisonSurroundField(528 + 20, 568 + 13);
constexpr QPoint ascendingOrder(660 + 8 + 20, 560 + 20 + 9);
constexpr QPoint descendingOrder(660 + 8 + 20, 560 + 38 + 9);

} // namespace WindowPlaces
