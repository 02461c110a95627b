#pragma once

#include <QByteArrayView>

// The first byte that is not part of well-formed UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF); -1 when there is none. Qt would read such bytes as U+FFFD, so that two different
// texts could become one.
[[nodiscard]] qsizetype firstByteNotUtf8(QByteArrayView bytes);
