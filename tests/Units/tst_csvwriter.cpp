/*
 * Checks the CSV field encoder on named cases and on every single byte value, then checks whole
 * lines written into an in-memory buffer. A last case writes into a read-only buffer to reach the
 * failure path. Each slot builds its own inputs, so no state passes between them.
 */
#include "csvwriter.h"

#include <QBuffer>
#include <QTest>

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void field_data();
    void field();
    void singleByte_data();
    void singleByte();
    void lines();
    void writeFailure();
};

void TestCsvWriter::field_data()
{
    QTest::addColumn<QByteArray>("Field");
    QTest::addColumn<QByteArray>("Encoded");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain") << QByteArray("ZEV+") << QByteArray("ZEV+");
    QTest::newRow("MAC") << QByteArray("00:1A:2B:3C:4D:5E") << QByteArray("00:1A:2B:3C:4D:5E");
    QTest::newRow("space") << QByteArray("Device Name") << QByteArray("\"Device Name\"");
    QTest::newRow("line break") << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"");
    QTest::newRow("bytes above 127 are plain") << QByteArray("\xC3\xA9\xFF") << QByteArray("\xC3\xA9\xFF");
    // Each of the two quote bytes is doubled and the whole field is then quoted, so two bytes in
    // become six bytes out.
    QTest::newRow("quotes only") << QByteArray("\"\"") << QByteArray("\"\"\"\"\"\"");
}

void TestCsvWriter::field()
{
    QFETCH(QByteArray, Field);
    QFETCH(QByteArray, Encoded);
    QCOMPARE(TCsvWriter::EncodeField(Field), Encoded);
}

// Every byte value, alone and between two letters, against the rule: quoted
// when the byte is at most 32, a double quote or a comma, with a double quote
// written twice; any other byte, 127 and those above it included, as it is.
void TestCsvWriter::singleByte_data()
{
    QTest::addColumn<QByteArray>("Field");
    QTest::addColumn<QByteArray>("Encoded");

    // Adds two rows per value, 512 in all, and the row name carries the value so that a failure
    // names its byte.
    for (int Value = 0; Value < 256; ++Value) {
        const char Byte = static_cast<char>(Value);
        // Byte 32 is the space, which is why "Device Name" in field_data comes out quoted. Byte
        // 127 and every byte above it stay bare.
        const bool Quoted = Value <= 32 || Value == '"' || Value == ',';
        // Inside the quotes a double quote is written twice. Expect adds the outer pair only when
        // Quoted holds, so for the comma, "a,b" becomes "\"a,b\"".
        const QByteArray Inside = Value == '"' ? QByteArray("\"\"") : QByteArray(1, Byte);
        const auto Expect = [Quoted](const QByteArray &Plain, const QByteArray &Escaped) {
            return Quoted ? '"' + Escaped + '"' : Plain;
        };
        const QByteArray Alone(1, Byte);
        const QByteArray Between = 'a' + Alone + 'b';
        QTest::addRow("byte %d alone", Value) << Alone << Expect(Alone, Inside);
        QTest::addRow("byte %d between letters", Value) << Between << Expect(Between, 'a' + Inside + 'b');
    }
}

void TestCsvWriter::singleByte()
{
    QFETCH(QByteArray, Field);
    QFETCH(QByteArray, Encoded);
    QCOMPARE(TCsvWriter::EncodeField(Field), Encoded);
}

void TestCsvWriter::lines()
{
    QBuffer Buffer;
    QVERIFY(Buffer.open(QIODevice::WriteOnly));
    TCsvWriter Writer(&Buffer);
    QVERIFY(Writer.WriteLine(
        {"", "Device Name", "MAC Address", "IP Address", "Subnet Mask", "Default Gateway", "Model"}));
    // An empty field writes nothing between its commas, so the second field shows as ",,".
    QVERIFY(Writer.WriteLine({"1", "", "00:1A:2B:3C:4D:5E", "10.0.0.1", "255.0.0.0", "10.0.0.254", "ZEV"}));
    // Each line ends in CR LF. In the heading only the empty first field and "Model" have no
    // space, so only those two stay unquoted.
    QCOMPARE(Buffer.data(), QByteArray(",\"Device Name\",\"MAC Address\",\"IP Address\",\"Subnet Mask\","
                                       "\"Default Gateway\",Model\r\n"
                                       "1,,00:1A:2B:3C:4D:5E,10.0.0.1,255.0.0.0,10.0.0.254,ZEV\r\n"));
}

void TestCsvWriter::writeFailure()
{
    QBuffer ReadOnly;
    QVERIFY(ReadOnly.open(QIODevice::ReadOnly));
    TCsvWriter Writer(&ReadOnly);
    // The buffer's own warning is declared as expected so that it does not fail the test.
    // WriteLine must then report false and leave an error text.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!Writer.WriteLine({"x"}));
    QCOMPARE(Writer.errorString(), QStringLiteral("Stream write error"));
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
