#include "devicelist.h"

#include <QSet>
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

    // Records made to share one bucket under a fixed seed (zero, say) are
    // spread out by the index's hash, whose seed nobody knows beforehand.
    void craftedCollisionsSpread()
    {
        constexpr size_t Buckets = 1024;
        QList<TDevice> Colliding;
        for (int Candidate = 0; Colliding.size() < 32; ++Candidate) {
            TDevice Device = Make("x" + QByteArray::number(Candidate));
            if (qHash(Device, 0) % Buckets == 0)
                Colliding.append(Device);
        }
        const TDeviceList::THash Hash;
        QSet<size_t> Used;
        for (const TDevice &Device : Colliding)
            Used.insert(Hash(&Device) % Buckets);
        // 32 random picks of 1024 buckets land in about 31.5 different ones.
        QVERIFY2(Used.size() >= 24, qPrintable(QString::number(Used.size())));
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
