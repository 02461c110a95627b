#pragma once

// The order of a series of trials: where the comparison square starts.
enum class PresentationOrder {
    Ascending,  // "下から（上昇）": from the ascending start value, below the test square
    Descending, // "上から（下降）": from the descending start value, above it
};
