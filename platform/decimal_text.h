#pragma once

#include <QString>

#include <optional>

// A number ≥ 0 written in decimal digits, with "." before its fraction whatever the locale:
// "12", "0.5", "100.25". Nothing else is accepted: no sign, no exponent, no blank, no ","
// (a reading typed as "0,5" is refused rather than read as 5). None when the text is not such
// a number or too large to hold.
[[nodiscard]] std::optional<double> parseDecimal(const QString &text);

// The shortest decimal text that parseDecimal reads back as exactly `value` (a value ≥ 0):
// 0.1 as "0.1", 100000 as "100000", never with an exponent.
[[nodiscard]] QString decimalText(double value);
