#include "design/series.h"

#include "platform/failure.h"
#include "platform/translation.h"

#include <limits>
#include <numeric>
#include <utility>

namespace {

// SplitMix64: small, and defined to the bit, unlike the standard library's distributions, so that
// a seed gives the same session everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    // Uniform in 0..count-1: the values past the last whole multiple of count are drawn again.
    std::uint64_t below(std::uint64_t count)
    {
        const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t limit = max - (max % count + 1) % count;
        std::uint64_t value = next();
        while (value > limit)
            value = next();
        return value % count;
    }

private:
    std::uint64_t m_state;
};

} // namespace

QList<PlannedTrial> planTrials(qsizetype rows, const SeriesOptions &options)
{
    // Counted before a single trial is planned: a plan of 10^9 trials would take all the memory.
    const qint64 count = qint64(rows) * options.repeat;
    if (count > largestTrialCount)
        throw Failure(translated("Series",
                                 "試行が %1 回になります（表の %2 行 × --repeat %3）。一度に計画"
                                 "できるのは %4 回までです")
                          .arg(count)
                          .arg(rows)
                          .arg(options.repeat)
                          .arg(largestTrialCount));
    Random random(options.seed);
    QList<PlannedTrial> trials;
    for (int repetition = 1; repetition <= options.repeat; ++repetition) {
        QList<int> order(rows);
        std::iota(order.begin(), order.end(), 0);
        if (options.shuffle) {
            for (qsizetype i = order.size() - 1; i > 0; --i)
                std::swap(order[i], order[qsizetype(random.below(std::uint64_t(i) + 1))]);
        }
        for (const int row : order) {
            const int jitter = options.startJitter > 0
                                   ? int(random.below(std::uint64_t(2 * options.startJitter) + 1)) -
                                         options.startJitter
                                   : 0;
            trials.append({row, repetition, jitter});
        }
    }
    return trials;
}

Series::Series(DesignFile design, const SeriesOptions &options)
    : m_design(std::move(design)), m_options(options),
      m_trials(planTrials(m_design.rows.size(), options))
{}

void Series::moveOn()
{
    if (m_currentRan && !isComplete())
        ++m_position;
    m_currentRan = false;
}

void Series::resumeAt(qsizetype position)
{
    m_position = position;
    m_currentRan = false;
}
