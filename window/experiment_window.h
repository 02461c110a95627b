#pragma once

#include "experiment/comparison_position.h"
#include "experiment/presentation_order.h"
#include "ui_experiment_window.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class FrameWatch;
class ObserverView;
class QScreen;
class QTimer;
class Recorder;
class ScreenCheck;
class Series;
struct DesignRow;
struct FieldTexts;
struct LuminanceTable;
enum class TrialEnd;

// The experiment window: the two stimuli side by side, the experimenter's fields below them and
// the observer's comparison field. Its controls come from experiment_window.ui; every handler is
// here, so that the three roads through the program read in one file:
//
//   a key press  ↑/↓ in comparisonField: the field steps its value → comparisonChanged() holds
//                it to 0-255 → drawComparison() redraws comparisonImage and keeps the keyboard in
//                the field → the image repaints the pixels that changed.
//   a trial      nextTrialButton, a switch of the order, or the constructor → startTrial(): the
//                order's start value into comparisonField (→ comparisonChanged()), the test
//                stimulus from its fields into testImage, drawComparison(), and the screen check
//                once the trial is on the screen.
//   a save       saveButton → saveTestStimulus(): testImage's raster to the path in
//                savePathField as a BMP file, then the keyboard to nextTrialButton.
//
// With an observer view on a screen of its own, every drawing of the two images reaches it too,
// and the observer's ↑/↓ there arrive in comparisonField as if pressed in it.
//
// With a Recorder, the end of each trial (the next trial, a switch of the order, closing) writes
// the trial's row before anything else happens, but for the observer's confirmation, which takes
// the stimuli off the observer's screen first; a key press never touches the disk. A trial's
// times count from the moment its stimuli have been handed to the display server. The recorder
// (recording/) counts the trial, hands its row to the run's files (run_files/) and keeps the
// sidecar and summary (analysis/) up to date; it shows nothing itself: what it says went wrong
// comes back by its signals, and this window shows it in a box.
//
// With a Series, each trial first fills the fields its design row names; "次の試行" goes on to the
// next planned trial, a switch of the order starts the current one again, and after the last one
// the window says that the series is complete.
//
// Each field is read at the moment it is used. Handlers call one another directly and let
// failures propagate, so a handler stops where it failed and keeps what it had drawn; the
// connections made in the constructor are the entry points that show failures in the error box.
class ExperimentWindow : public QWidget
{
    Q_OBJECT

public:
    // Builds the window from its definition and runs the first trial, before it is shown. Without
    // a recorder nothing is recorded; without a series the experimenter sets every trial. Both
    // must outlive the window.
    explicit ExperimentWindow(Recorder *recorder = nullptr, Series *series = nullptr,
                              QWidget *parent = nullptr);

    // The controls, for the handlers and for tests.
    Ui::ExperimentWindow ui;

    // Shows the stimuli alone on the observer's own screen as well; the screen check then reads
    // that screen back, and the recording describes it. With an interval between trials, the
    // observer paces the session from that screen: an instruction first, Enter to start and to
    // confirm each match, the background alone for the interval (milliseconds) between trials.
    void showObserverView(QScreen *screen, int backgroundGrey,
                          std::optional<int> pacedInterval = std::nullopt);
    [[nodiscard]] ObserverView *observerView() const;

    // Shows the comparison's luminance under its grey level, by the screen's luminance table,
    // which must outlive the window.
    void showLuminance(const LuminanceTable *table);

    void startTrial();
    void drawComparison();
    void comparisonChanged();
    void saveTestStimulus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectRecorder();
    void nextTrial();
    void endTrialAndGoOn(TrialEnd end);
    void restartAfterOrderChange();
    // A session the observer paces.
    void observerPressedEnter();
    void showTrialToObserver();
    void stimuliGone();
    void endInterval();
    void fillFieldsFromDesign();
    void fillFields(const DesignRow &row);
    void showProgress();
    [[nodiscard]] FieldTexts fieldTexts() const;
    void setFieldTexts(const FieldTexts &fields);
    void completeSeries();
    void selectOrder(PresentationOrder order);
    void makeSelectedOrderTheTabStop();
    void showRecordingStatus();
    void showComparisonLuminance();
    void tellTheExperimenter(const QString &message);
    [[nodiscard]] std::optional<PresentationOrder> selectedOrder() const;
    void applyWindowFont();
    void applyFontsAndColours();
    [[nodiscard]] bool namesTheFieldToItsRight(const QLabel *label) const;

    Recorder *m_recorder = nullptr;
    Series *m_series = nullptr;
    QString m_title;
    QPoint m_statusCorner;  // where the recording status stands, as laid out
    int m_laidOutWidth = 0; // the window's width as laid out: the status stays within it
    ScreenCheck *m_screenCheck = nullptr;
    QPointer<ObserverView> m_observerView;
    const LuminanceTable *m_luminance = nullptr;
    ComparisonPosition m_comparisonPosition = ComparisonPosition::Right;
    // Where the observer paces the session: what the observer's screen is at, and the interval.
    enum class Pace { Instruction, Trial, Interval, Done };
    std::optional<int> m_pacedInterval;
    Pace m_pace = Pace::Instruction;
    QTimer *m_intervalTimer = nullptr;
    FrameWatch *m_stimuliGone = nullptr; // the observer's screen shows the stimuli no more
    QPointer<ScreenCheck> m_observerCheck;
};
