#pragma once

// The presentation orders, as the items of the order group.
enum PresentationOrder : int {
    Ascending = 0,  // "下から（上昇）": starts from the ascending start value
    Descending = 1, // "上から（下降）": starts from the descending start value
};
