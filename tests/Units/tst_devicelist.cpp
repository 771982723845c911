#include "devicelist.h"

#include <QTest>

namespace {

TDevice Make(const QByteArray &Name, const QByteArray &IP = "10.0.0.1")
{
    TDevice Device;
    Device.Name = Name;
    Device.IP = IP;
    Device.MAC = "00:11:22:33:44:55";
    return Device;
}

} // namespace

class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void keepsOrderAndFindsDuplicates()
    {
        TDeviceList List;
        QVERIFY(!List.Contains(TDevice()));
        List.Append(Make("b").Copy());
        List.Append(Make("a").Copy());
        List.Append(TDevice().Copy());

        QCOMPARE(List.Count(), 3);
        QCOMPARE(List[0].Name, QByteArray("b"));
        QCOMPARE(List[1].Name, QByteArray("a"));
        QVERIFY(List.Contains(Make("a")));
        QVERIFY(List.Contains(TDevice()));
        QVERIFY(!List.Contains(Make("A")));
        QVERIFY(!List.Contains(Make("a", "10.0.0.2")));

        List.Clear();
        QCOMPARE(List.Count(), 0);
        QVERIFY(!List.Contains(Make("a")));
    }

    // Fields are compared one by one, so moving bytes from one field to the
    // next must not make two devices equal.
    void fieldBoundariesCount()
    {
        TDeviceList List;
        TDevice A;
        A.Name = "ab";
        A.MAC = "c";
        List.Append(A.Copy());
        TDevice B;
        B.Name = "a";
        B.MAC = "bc";
        QVERIFY(!List.Contains(B));
    }

    void manyDevices()
    {
        TDeviceList List;
        for (int I = 0; I < 5000; ++I)
            List.Append(Make(QByteArray::number(I)).Copy());
        for (int I = 0; I < 5000; I += 499)
            QVERIFY(List.Contains(Make(QByteArray::number(I))));
        QVERIFY(!List.Contains(Make("5000")));
        QCOMPARE(List[4999].Name, QByteArray("4999"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
