#pragma once

// Where the comparison stands on the observer's screen; the test stimulus stands on the other
// side. Moved between trials so that a preference for one side cancels out.
enum class ComparisonPosition { Left, Right };
