#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Whole numbers typed into the window's fields.
//
// Accepted: leading spaces, then either an optional sign and decimal digits that fit a signed
// 32-bit integer, or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X" of at most
// 32 bits, read as two's complement ("$FFFFFFFF" is -1). Nothing may follow the digits.
[[nodiscard]] std::optional<std::int32_t> parseInteger(QStringView text);

// As parseInteger, but a text that is not accepted throws a Failure whose message names it.
[[nodiscard]] std::int32_t parseIntegerOrThrow(const QString &text);
