#include "devicerow.h"
#include "displayedmodel.h"

#include <QTest>

// The model a device row shows: some models go by their product family's
// name, compared as the whole text the reply gave.
class TestDisplayedModel : public QObject
{
    Q_OBJECT

private slots:
    void displayedModel_data();
    void displayedModel();
};

void TestDisplayedModel::displayedModel_data()
{
    QTest::addColumn<QByteArray>("Model");
    QTest::addColumn<QByteArray>("Shown");

    QTest::newRow("ZEV+ stays") << QByteArray("ZEV+") << QByteArray("ZEV+");
    QTest::newRow("KLOD") << QByteArray("KLOD") << QByteArray("ZEV+");
    QTest::newRow("VELKAN-720") << QByteArray("VELKAN-720") << QByteArray("ZEV");
    QTest::newRow("ZEV as is") << QByteArray("ZEV") << QByteArray("ZEV");
    QTest::newRow("case matters") << QByteArray("zev+") << QByteArray("zev+");
    QTest::newRow("klod lower") << QByteArray("klod") << QByteArray("klod");
    QTest::newRow("whole text compared") << QByteArray("VELKAN-720 ") << QByteArray("VELKAN-720 ");
    QTest::newRow("other") << QByteArray("MX-9") << QByteArray("MX-9");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Compared whole, then cut at the zero byte like every cell.
    QTest::newRow("zero after KLOD") << QByteArray("KLOD\0x", 6) << QByteArray("KLOD");
}

void TestDisplayedModel::displayedModel()
{
    QFETCH(QByteArray, Model);
    QFETCH(QByteArray, Shown);

    QCOMPARE(CellBytes(DisplayedModel(Model)), Shown);
    TDevice Device;
    Device.Name = "Unit";
    Device.IP = "10.0.0.2";
    Device.Model = Model;
    QCOMPARE(DeviceListRow(1, Device).at(6), Shown);
}

QTEST_GUILESS_MAIN(TestDisplayedModel)
#include "tst_displayedmodel.moc"
