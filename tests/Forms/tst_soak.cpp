// Many scans in a row through the real window, inside a lab: short
// time-outs, cancels at random moments, and a close during the last scan.
// Every scan must end with the controls idle; the sanitizer builds catch
// leaks and races. ZEV_SOAK_SCANS sets the number of scans (default 12).
#include "common.h"
#include "mainform.h"
#include "labtest.h"
#include "panel.h"
#include "productidentifier.h"
#include "program.h"
#include "searchgrid.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The scan handler pauses this long before its search starts.
constexpr int PreparationMs = 1000;

double ResidentMb()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void manyScans();
};

void TestSoak::manyScans()
{
    const int Scans =
        qEnvironmentVariableIsSet("ZEV_SOAK_SCANS") ? qEnvironmentVariableIntValue("ZEV_SOAK_SCANS") : 12;
    QVERIFY(Scans >= 2);

    TNetworkLab Lab;
    ZEV_REQUIRE_LAB(Lab);
    const int First = Lab.AddHost(QStringLiteral("10.241.1.1/24"), QStringLiteral("10.241.1.2/24"));
    const int Second = Lab.AddHost(QStringLiteral("10.241.2.1/24"), QStringLiteral("10.241.2.2/24"));
    QVERIFY(First >= 0 && Second >= 0);
    // Devices keep answering for a while after each probe, so that cancels
    // land in the middle of a stream of replies as well as in quiet waits.
    const QStringList Plan{QStringLiteral("--generate"),   QStringLiteral("40"),
                           QStringLiteral("--send"),       QStringLiteral("device:0"),
                           QStringLiteral("--send"),       QStringLiteral("sleep:60"),
                           QStringLiteral("--send"),       QStringLiteral("all"),
                           QStringLiteral("--lifetime-s"), QString::number(30 + 3 * Scans)};
    QVERIFY2(Lab.StartSimulator(First, Plan), qPrintable(Lab.ErrorString()));
    QVERIFY2(Lab.StartSimulator(Second, Plan), qPrintable(Lab.ErrorString()));
    QVERIFY(Lab.Enter());

    TSearchParameters Parameters;
    Parameters.ReceiveTimeoutMs = 60;
    const TProgram Program(Parameters);
    TForm1 *const Window = &Program.Window();
    auto *ScanButton = Window->findChild<TPanel *>(QStringLiteral("SearchScanButton"));
    auto *CancelButton = Window->findChild<TPanel *>(QStringLiteral("CancelScanButton"));
    auto *Status = Window->findChild<TPanel *>(QStringLiteral("SearchFeedbackPanel"));
    auto *Grid = Window->findChild<TSearchGrid *>(QStringLiteral("SearchGrid"));
    QVERIFY(ScanButton && CancelButton && Status && Grid);

    QRandomGenerator Random(20261215);
    int Cancelled = 0;
    double ResidentAfterWarmUp = 0;
    int Scan = 0;
    const auto VerifyIdle = [&] {
        QVERIFY2(!ProdIdentifier->Busy, qPrintable(QString::number(Scan)));
        QVERIFY(ScanButton->isEnabled());
        QCOMPARE(ScanButton->BevelOuter(), TPanel::bvRaised);
        QVERIFY(CancelButton->isHidden());
        QVERIFY(Status->isHidden());
    };

    // Every scan but the last: "Scan Now" runs the whole scan before the
    // click returns; a cancel, when there is one, comes at a random moment.
    // The automatic first scan runs inside the wait below.
    Window->show();
    QTRY_VERIFY_WITH_TIMEOUT(!Status->Caption().isEmpty() && !ProdIdentifier->Busy, 20000);
    VerifyIdle();
    for (Scan = 1; Scan < Scans; ++Scan) {
        if (Random.bounded(2) == 0) {
            ++Cancelled;
            QTimer::singleShot(PreparationMs + int(Random.bounded(400)), CancelButton,
                               [CancelButton] { QTest::mouseClick(CancelButton, Qt::LeftButton); });
        }
        QTest::mouseClick(ScanButton, Qt::LeftButton);
        VerifyIdle();
        if (QTest::currentTestFailed())
            return;
        if (Scan == 2)
            ResidentAfterWarmUp = ResidentMb();
    }

    // The last scan ends with a close: the program's loop ends once the scan
    // has wound down.
    QTimer::singleShot(0, ScanButton, [ScanButton] { QTest::mouseClick(ScanButton, Qt::LeftButton); });
    QTimer::singleShot(PreparationMs + int(Random.bounded(400)), Window, [&] { Window->close(); });
    QCOMPARE(QApplication::exec(), 0);
    VerifyIdle();
    QVERIFY(IsExiting);

    qInfo("%d scans, %d cancelled, %d rows after the last; resident memory %.1f MB after scan 2, %.1f MB at "
          "the end",
          Scans, Cancelled, Grid->rowCount(), ResidentAfterWarmUp, ResidentMb());
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
