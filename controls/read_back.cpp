#include "controls/read_back.h"

#include <cstdlib>

namespace {

// Channels further apart than this stay apart on any display that shows at least 5 bits a
// channel, however it rounds; an obstruction of one colour joins them.
constexpr int distinctChannels = 16;

bool farApart(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > distinctChannels ||
           std::abs(qGreen(a) - qGreen(b)) > distinctChannels ||
           std::abs(qBlue(a) - qBlue(b)) > distinctChannels;
}

} // namespace

void ReadBack::addNewRun(QRgb drawn, QRgb shown)
{
    const auto known = m_shownFor.constFind(drawn);
    if (known == m_shownFor.cend())
        m_shownFor.insert(drawn, shown);
    else if (*known != shown)
        m_inconsistent = true;
    m_lastDrawn = drawn;
    m_lastShown = m_shownFor.value(drawn);
}

ReadBack::Verdict ReadBack::verdict() const
{
    if (m_pixels == 0 || m_inconsistent)
        return Verdict::Inconclusive;
    bool exact = true;
    for (auto it = m_shownFor.cbegin(); it != m_shownFor.cend(); ++it) {
        if (it.key() != it.value())
            exact = false;
        for (auto other = std::next(it); other != m_shownFor.cend(); ++other)
            if (it.value() == other.value() && farApart(it.key(), other.key()))
                return Verdict::Inconclusive;
    }
    return exact ? Verdict::Exact : Verdict::Transformed;
}
