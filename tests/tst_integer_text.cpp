// Whole numbers typed into the fields: every accepted form, and the message for every other.

#include "platform/failure.h"
#include "platform/integer_text.h"

#include <QTest>

// Checks two ways of turning typed text into a 32-bit integer against the same rows: parseInteger,
// which returns an optional, and parseIntegerOrThrow, which throws Failure. Qt Test runs each
// _data slot first, then calls the slot of the same name once per row. QFETCH finds a column by
// its name and type, so both must match addColumn.
class TestIntegerText : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestIntegerText::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "60" << 60;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("leading blank") << " 60" << 60;
    QTest::newRow("many leading blanks") << "    255" << 255;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("negative") << "-20" << -20;
    QTest::newRow("blank then sign") << "  -5" << -5;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int, so negating that literal
    // would not give an int expression.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("dollar hex") << "$3C" << 60;
    QTest::newRow("dollar hex lower case") << "$3c" << 60;
    QTest::newRow("x hex") << "x3C" << 60;
    QTest::newRow("X hex") << "X10" << 16;
    QTest::newRow("0x hex") << "0x3C" << 60;
    QTest::newRow("0X hex") << "0XfF" << 255;
    QTest::newRow("blank then hex") << " $10" << 16;
    // Hex gives the 32-bit pattern, read as two's complement: $FFFFFFFF is -1 and $80000000 the
    // smallest int, while decimal 2147483648 is refused.
    QTest::newRow("hex all ones is -1") << "$FFFFFFFF" << -1;
    QTest::newRow("hex top bit") << "$80000000" << int(-2147483647 - 1);
    QTest::newRow("hex largest positive") << "$7FFFFFFF" << 2147483647;
    // Nine digits but the value 1: the limit is on the value, not on the length.
    QTest::newRow("hex leading zeros beyond 8 digits") << "$000000001" << 1;
}

void TestIntegerText::accepted()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(parseInteger(text), std::optional<std::int32_t>(value));
    QCOMPARE(parseIntegerOrThrow(text), value);
}

void TestIntegerText::refused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("trailing blank") << "60 ";
    QTest::newRow("blank inside") << "6 0";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("lone plus") << "+";
    QTest::newRow("double sign") << "--5";
    QTest::newRow("sign then blank") << "- 5";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("decimal comma") << "1,5";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("letters") << "abc";
    QTest::newRow("digits then letters") << "12abc";
    QTest::newRow("leading tab") << "\t60";
    QTest::newRow("full-width digits") << QStringLiteral("６０");
    // The escape takes exactly four hex digits, so this is U+3000 followed by "60".
    QTest::newRow("full-width blank") << QStringLiteral("\u300060");
    QTest::newRow("one past largest") << "2147483648";
    QTest::newRow("one below smallest") << "-2147483649";
    QTest::newRow("far beyond 64 bits") << "99999999999999999999999";
    QTest::newRow("dollar alone") << "$";
    QTest::newRow("0x alone") << "0x";
    QTest::newRow("x alone") << "x";
    // 2 to the power 32, the first value needing a 33rd bit.
    QTest::newRow("hex beyond 32 bits") << "$100000000";
    QTest::newRow("signed hex") << "-$10";
    QTest::newRow("hex with bad digit") << "$1G";
    QTest::newRow("hex trailing blank") << "$10 ";
    QTest::newRow("10000 digits") << QString(10000, u'9');
}

void TestIntegerText::refused()
{
    QFETCH(QString, text);
    QVERIFY(!parseInteger(text).has_value());
    try {
        (void)parseIntegerOrThrow(text);
        QFAIL("parseIntegerOrThrow accepted the text");
    } catch (const Failure &failure) {
        // The message must quote the text unchanged, blanks included: "60 " appears with its
        // trailing blank inside the quotes.
        QCOMPARE(failure.message(),
                 QStringLiteral("'") + text + QStringLiteral("' は整数ではありません"));
    }
}

QTEST_GUILESS_MAIN(TestIntegerText)
#include "tst_integer_text.moc"
