#include "recording/running_trial.h"

#include <utility>

RunningTrial::RunningTrial(bool withComparisonPosition, std::optional<LuminanceTable> luminance)
    : m_withComparisonPosition(withComparisonPosition), m_luminance(std::move(luminance))
{}

void RunningTrial::start(int number, const TrialStart &start)
{
    TrialRow row;
    row.trial = number;
    row.design = start.design;
    row.onset = QDateTime::currentDateTime(); // until the trial is seen on the screen
    row.order = start.order;
    row.startValue = start.startValue;
    row.testSurround = start.testSurround;
    row.testSquare = start.testSquare;
    row.testSide = start.testSide;
    if (m_withComparisonPosition)
        row.comparisonPosition = start.comparisonPosition;
    row.comparisonSurround = m_comparisonSurround;
    row.comparisonSide = m_comparisonSide;
    row.finalValue = m_comparisonValue;
    m_row = row;
    m_shownYet = false;
    m_valueBeforeChange = m_comparisonValue;
    m_lastDirection = 0;
    m_sinceOnset.start();
}

void RunningTrial::shown()
{
    // Each time: a trial drawn before the observer's screen was there begins again when that
    // screen shows it.
    if (m_row) {
        m_row->onset = QDateTime::currentDateTime();
        m_sinceOnset.restart();
        m_shownYet = true;
    }
}

void RunningTrial::comparisonDrawn(int surround, int side, int value)
{
    m_comparisonSurround = surround;
    m_comparisonSide = side;
    m_comparisonValue = value;
    if (m_row) {
        m_row->comparisonSurround = surround;
        m_row->comparisonSide = side;
        m_row->finalValue = value;
    }
}

void RunningTrial::observerChanged()
{
    if (!m_row || m_comparisonValue == m_valueBeforeChange)
        return;
    const int direction = m_comparisonValue > m_valueBeforeChange ? 1 : -1;
    if (m_lastDirection != 0 && direction != m_lastDirection)
        ++m_row->reversals;
    m_lastDirection = direction;
    ++m_row->changes;
    m_row->responseTime = m_shownYet ? secondsSinceOnset() : 0;
    m_valueBeforeChange = m_comparisonValue;
}

TrialRow RunningTrial::close(TrialEnd end)
{
    TrialRow row = *std::exchange(m_row, std::nullopt);
    row.endedBy = end;
    row.duration = secondsSinceOnset();
    if (m_luminance) {
        const auto at = [this](int grey) { return luminanceAt(*m_luminance, grey); };
        row.luminance =
            TrialLuminances{at(row.startValue), at(row.testSurround), at(row.testSquare),
                            at(row.comparisonSurround), at(row.finalValue)};
    }
    return row;
}

double RunningTrial::secondsSinceOnset() const
{
    return double(m_sinceOnset.nsecsElapsed()) / 1e9;
}
