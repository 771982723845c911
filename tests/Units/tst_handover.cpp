/*
 * Each case starts a worker std::thread that hands a lambda to THandOver::Synchronize, while the
 * main thread pumps events until an atomic flag is set. The worker sets the flag and then calls
 * WakeMainThread, so the blocking event wait returns and sees it.
 */
#include "handover.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>

// The synchronous hand-over from a worker thread to the main thread.
class TestHandOver : public QObject
{
    Q_OBJECT

private slots:
    void runsOnMainThreadAndWaits()
    {
        THandOver HandOver;
        std::atomic<bool> WorkerDone{false};
        bool RanOnMain = false;
        int Value = 0;

        std::thread Worker([&] {
            HandOver.Synchronize([&] {
                RanOnMain = QThread::currentThread() == qApp->thread();
                Value = 42;
            });
            // The call has run completely before Synchronize returns.
            Value += 1;
            // The flag must be set before the wake-up, or the main loop could wake, still see
            // false, and block again.
            WorkerDone = true;
            HandOver.WakeMainThread();
        });
        while (!WorkerDone)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Joining first means the plain RanOnMain and Value are read only after the worker has
        // finished writing them.
        Worker.join();

        QVERIFY(RanOnMain);
        // 42 from the handed-over call plus 1 afterwards shows the worker went on only after that
        // call ended.
        QCOMPARE(Value, 43);
    }

    void exceptionIsRaisedAgainOnWorker()
    {
        THandOver HandOver;
        std::atomic<bool> WorkerDone{false};
        QString Caught;

        std::thread Worker([&] {
            try {
                HandOver.Synchronize([] { throw std::runtime_error("handler failed"); });
            } catch (const std::runtime_error &Error) {
                Caught = QString::fromUtf8(Error.what());
            }
            // The hand-over is usable again after an exception.
            HandOver.Synchronize([] {});
            WorkerDone = true;
            HandOver.WakeMainThread();
        });
        while (!WorkerDone)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Worker.join();

        QCOMPARE(Caught, QStringLiteral("handler failed"));
    }
};

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"
