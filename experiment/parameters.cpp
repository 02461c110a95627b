#include "experiment/parameters.h"

#include "platform/integer_text.h"

std::int32_t readNumber(const QLineEdit &field)
{
    return parseIntegerOrThrow(field.text());
}
