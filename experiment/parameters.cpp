#include "parameters.h"

#include "integer_text.h"

std::int32_t readNumber(const QLineEdit &field)
{
    return StrToInt(field.text());
}
