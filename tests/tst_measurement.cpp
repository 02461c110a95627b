// Measuring the screen, offscreen: the levels a count gives, the table and its sidecar written
// after every reading, and the measuring window's texts as the experimenter types: a reading
// taken, a reading refused, a reading below a darker level's said, a level measured again, and
// the curve and ratio at the end.

#include "controls/error_box.h"
#include "luminance/measurement.h"
#include "measuring_window/grey_screen.h"
#include "measuring_window/luminance_curve.h"
#include "measuring_window/measurement_dialog.h"
#include "platform/failure.h"
#include "tests/file_contents.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void sidecarBesideTheTable_data();
    void sidecarBesideTheTable();
    void writtenAfterEveryReading();
    void aFailedWriteKeepsTheLevel();
    void ratio_data();
    void ratio();
    void dialogTakesRefusesAndGoesBack();

private:
    QTemporaryDir m_folder;
};

void TestMeasurement::levels_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("levels");
    QTest::newRow("2: black and white") << 2 << QList<int>{0, 255};
    QTest::newRow("3: a half rounds up") << 3 << QList<int>{0, 128, 255};
    QTest::newRow("5: 63.75, 127.5, 191.25") << 5 << QList<int>{0, 64, 128, 191, 255};
    QList<int> eighteen;
    for (int i = 0; i < 18; ++i)
        eighteen << 15 * i;
    QTest::newRow("18, the default: steps of 15") << 18 << eighteen;
    QList<int> every;
    for (int i = 0; i < 256; ++i)
        every << i;
    QTest::newRow("256: every level") << 256 << every;
}

void TestMeasurement::levels()
{
    QFETCH(int, count);
    QFETCH(QList<int>, levels);
    QCOMPARE(measurementLevels(count), levels);
}

void TestMeasurement::sidecarBesideTheTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sidecar");
    QTest::newRow("tab-separated") << "/data/screen.tsv"
                                   << "/data/screen.json";
    QTest::newRow("comma-separated") << "/data/screen.csv"
                                     << "/data/screen.json";
    QTest::newRow("dots in the name") << "/data/lab.3.tsv"
                                      << "/data/lab.3.json";
    QTest::newRow("no suffix") << "/data/screen"
                               << "/data/screen.json";
    QTest::newRow("a json name: the same file") << "/data/screen.json"
                                                << "/data/screen.json";
}

void TestMeasurement::sidecarBesideTheTable()
{
    QFETCH(QString, table);
    QFETCH(QString, sidecar);
    QCOMPARE(sidecarPath(table), sidecar);
}

void TestMeasurement::writtenAfterEveryReading()
{
    const QString file = m_folder.filePath(QStringLiteral("screen.tsv"));
    const QJsonObject screen{{QStringLiteral("Name"), QStringLiteral("DP-1")}};
    Measurement measurement({file, 3}, screen);
    QCOMPARE(measurement.level(), 0);
    QVERIFY(!QFile::exists(file)); // nothing until the first reading

    measurement.take(0.31);
    QCOMPARE(readFile(file), QByteArray("grey_level\tluminance\n0\t0.31\n"));
    QCOMPARE(measurement.level(), 128);
    const QJsonObject sidecar =
        QJsonDocument::fromJson(readFile(m_folder.filePath(QStringLiteral("screen.json"))))
            .object();
    QCOMPARE(sidecar.value(QStringLiteral("Screen")).toObject(), screen);
    QCOMPARE(sidecar.value(QStringLiteral("Levels")).toInt(), 3);
    QCOMPARE(sidecar.value(QStringLiteral("luminance"))
                 .toObject()
                 .value(QStringLiteral("Units"))
                 .toString(),
             QStringLiteral("cd/m^2"));
    for (const char *time : {"StartTime", "LastReadingTime"})
        QVERIFY(QDateTime::fromString(sidecar.value(QString::fromLatin1(time)).toString(),
                                      Qt::ISODateWithMs)
                    .isValid());

    // Measured again: the earlier reading stays until it is replaced.
    measurement.take(40);
    measurement.back();
    QCOMPARE(measurement.level(), 128);
    QCOMPARE(readFile(file), QByteArray("grey_level\tluminance\n0\t0.31\n128\t40\n"));
    measurement.take(41.5);
    QCOMPARE(readFile(file), QByteArray("grey_level\tluminance\n0\t0.31\n128\t41.5\n"));
    measurement.take(120);
    QVERIFY(measurement.finished());
    QCOMPARE(readFile(file), QByteArray("grey_level\tluminance\n0\t0.31\n128\t41.5\n255\t120\n"));
    QCOMPARE(measurement.points().size(), 3);
}

void TestMeasurement::aFailedWriteKeepsTheLevel()
{
    const QString folder = m_folder.filePath(QStringLiteral("later"));
    Measurement measurement({folder + QStringLiteral("/screen.csv"), 2}, {});
    QVERIFY_THROWS_EXCEPTION(Failure, measurement.take(0.5));
    QCOMPARE(measurement.position(), 0);
    QVERIFY(!measurement.written());
    // Once the folder is there, the next reading writes both.
    QVERIFY(QDir().mkpath(folder));
    measurement.take(0.25);
    QVERIFY(measurement.written());
    QCOMPARE(readFile(folder + QStringLiteral("/screen.csv")),
             QByteArray("grey_level,luminance\n0,0.25\n"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/screen.json")));
}

void TestMeasurement::ratio_data()
{
    QTest::addColumn<QList<LuminancePoint>>("points");
    QTest::addColumn<std::optional<double>>("ratio");
    QTest::newRow("highest over lowest")
        << QList<LuminancePoint>{{0, 0.25}, {128, 30}, {255, 120}} << std::optional(480.0);
    QTest::newRow("a misread level: still the highest and the lowest")
        << QList<LuminancePoint>{{0, 0.5}, {128, 0.25}, {255, 100}} << std::optional(400.0);
    QTest::newRow("black read as 0")
        << QList<LuminancePoint>{{0, 0}, {255, 100}} << std::optional<double>();
    QTest::newRow("nothing read") << QList<LuminancePoint>{} << std::optional<double>();
}

void TestMeasurement::ratio()
{
    QFETCH(QList<LuminancePoint>, points);
    QFETCH(std::optional<double>, ratio);
    QCOMPARE(luminanceRatio(points), ratio);
}

void TestMeasurement::dialogTakesRefusesAndGoesBack()
{
    // Readings and the ratio in "." decimals, even where the language writes ",".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStringList boxes;
    ErrorBox::setPresenterForTesting([&](const QString &, const QString &text) { boxes << text; });
    const QString file = m_folder.filePath(QStringLiteral("dialog.tsv"));
    Measurement measurement({file, 3}, {});
    QScreen *screen = QGuiApplication::primaryScreen();
    MeasurementDialog dialog(measurement, screen, screen);
    dialog.start();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *field = dialog.readingField();
    const auto type = [&](const QString &text) {
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    QCOMPARE(dialog.levelLabel()->text(), QStringLiteral("階調 0（1 / 3）"));
    QCOMPARE(dialog.greyScreen()->grey(), 0);
    QVERIFY(dialog.greyScreen()->isVisible());
    QVERIFY(!dialog.backButton()->isEnabled());

    type(QStringLiteral("0.5"));
    QCOMPARE(dialog.levelLabel()->text(), QStringLiteral("階調 128（2 / 3）"));
    QCOMPARE(dialog.greyScreen()->grey(), 128);
    QVERIFY(field->text().isEmpty());
    QVERIFY(dialog.backButton()->isEnabled());

    // Refused, saying what is accepted; the level stays and nothing is written.
    for (const QString &wrong : {QStringLiteral("12,5"), QStringLiteral("100000.5")}) {
        type(wrong);
        QCOMPARE(dialog.problemLabel()->text(),
                 QStringLiteral("0 から 100000 までの数を入力してください（小数点は「.」、"
                                "例 12.5）: '%1'")
                     .arg(wrong));
        QVERIFY(dialog.problemLabel()->isVisibleTo(&dialog));
        QCOMPARE(dialog.levelLabel()->text(), QStringLiteral("階調 128（2 / 3）"));
        QCOMPARE(field->selectedText(), wrong);
        QCOMPARE(readFile(file), QByteArray("grey_level\tluminance\n0\t0.5\n"));
    }

    // Back to black, measured again.
    QTest::mouseClick(dialog.backButton(), Qt::LeftButton);
    QCOMPARE(dialog.levelLabel()->text(), QStringLiteral("階調 0（1 / 3）"));
    QCOMPARE(dialog.greyScreen()->grey(), 0);
    QVERIFY(!dialog.problemLabel()->isVisibleTo(&dialog));
    type(QStringLiteral("0.25"));
    // A reading below the level under it is taken, and said.
    type(QStringLiteral("0.125"));
    QCOMPARE(dialog.levelLabel()->text(), QStringLiteral("階調 255（3 / 3）"));
    QCOMPARE(dialog.problemLabel()->text(),
             QStringLiteral("階調 128 の 0.125 cd/m² は階調 0 の 0.25 cd/m² より低い値です。読み"
                            "違いなら「戻る」で測り直してください。"));
    QVERIFY(dialog.problemLabel()->isVisibleTo(&dialog));
    QTest::mouseClick(dialog.backButton(), Qt::LeftButton);
    type(QStringLiteral("40"));
    QVERIFY(!dialog.problemLabel()->isVisibleTo(&dialog));
    QVERIFY(!dialog.curve()->isVisibleTo(&dialog));
    type(QStringLiteral("120"));
    QCOMPARE(readFile(file), QByteArray("grey_level\tluminance\n0\t0.25\n128\t40\n255\t120\n"));

    // The end: the curve, the ratio and the file; the grey is gone.
    QCOMPARE(dialog.levelLabel()->text(), QStringLiteral("測定が終わりました（3 階調）"));
    QVERIFY(dialog.curve()->isVisibleTo(&dialog));
    QVERIFY(!field->isVisibleTo(&dialog));
    QVERIFY(!dialog.greyScreen()->isVisible());
    QCOMPARE(dialog.resultLabel()->text(),
             QStringLiteral("最高と最低の輝度の比: 480.0 : 1\n測定値は %1 に保存しました（輝度表と"
                            "して --luminance で使えます）。")
                 .arg(file));
    // "戻る" after the end measures white again.
    QTest::mouseClick(dialog.backButton(), Qt::LeftButton);
    QCOMPARE(dialog.levelLabel()->text(), QStringLiteral("階調 255（3 / 3）"));
    QVERIFY(dialog.greyScreen()->isVisible());
    QCOMPARE(dialog.greyScreen()->grey(), 255);
    QVERIFY(boxes.isEmpty());
    ErrorBox::setPresenterForTesting({});
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(TestMeasurement)
#include "tst_measurement.moc"
