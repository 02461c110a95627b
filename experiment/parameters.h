#pragma once

#include <QLineEdit>

#include <cstdint>

// The experiment keeps no copy of its settings: each is read from its field at the moment of use.
// A text that is not a whole number throws a Failure naming it.
[[nodiscard]] std::int32_t readNumber(const QLineEdit &field);
