#include "csvwriter.h"

#include <QBuffer>
#include <QTest>

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void field_data();
    void field();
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
    QTest::newRow("comma") << QByteArray("a,b") << QByteArray("\"a,b\"");
    QTest::newRow("tab") << QByteArray("a\tb") << QByteArray("\"a\tb\"");
    QTest::newRow("double quote") << QByteArray("A\"B") << QByteArray("\"A\"\"B\"");
    QTest::newRow("line break") << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"");
    QTest::newRow("control byte 1") << QByteArray("a\x01") << QByteArray("\"a\x01\"");
    QTest::newRow("byte 33 is plain") << QByteArray("!") << QByteArray("!");
    QTest::newRow("semicolon is plain") << QByteArray("a;b") << QByteArray("a;b");
    QTest::newRow("bytes above 127 are plain") << QByteArray("\xC3\xA9\xFF") << QByteArray("\xC3\xA9\xFF");
    QTest::newRow("quotes only") << QByteArray("\"\"") << QByteArray("\"\"\"\"\"\"");
}

void TestCsvWriter::field()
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
    QVERIFY(Writer.WriteLine({"", "Device Name", "MAC Address", "IP Address", "Subnet Mask", "Default Gateway", "Model"}));
    QVERIFY(Writer.WriteLine({"1", "", "00:1A:2B:3C:4D:5E", "10.0.0.1", "255.0.0.0", "10.0.0.254", "ZEV"}));
    QCOMPARE(Buffer.data(), QByteArray(",\"Device Name\",\"MAC Address\",\"IP Address\",\"Subnet Mask\","
                                       "\"Default Gateway\",Model\r\n"
                                       "1,,00:1A:2B:3C:4D:5E,10.0.0.1,255.0.0.0,10.0.0.254,ZEV\r\n"));
}

void TestCsvWriter::writeFailure()
{
    QBuffer ReadOnly;
    QVERIFY(ReadOnly.open(QIODevice::ReadOnly));
    TCsvWriter Writer(&ReadOnly);
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!Writer.WriteLine({"x"}));
    QCOMPARE(Writer.errorString(), QStringLiteral("Stream write error"));
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
