// The device list's CSV export: the bytes written for a table of grids, and
// saving to a file, including saves that fail on a real file system: a
// folder that does not exist, a read-only one and a full one. The file
// systems are small tmpfs mounts in the test's own mount namespace, so they
// vanish with the process.
#include "devicelistexport.h"

#include "device.h"
#include "searchgrid.h"
#include "testdevice.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QByteArray Header =
    ",\"Device Name\",\"MAC Address\",\"IP Address\",\"Subnet Mask\",\"Default Gateway\",Model\r\n";
// The cells after the name of a device made by MakeDevice with its defaults.
const QByteArray Rest = ",00:1A:2B:3C:4D:5E,192.168.1.20,255.255.255.0,192.168.1.1,ZEV+\r\n";

QByteArray ReadAll(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
}

bool WriteAll(const QString &Path, const QByteArray &Bytes)
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size() && File.flush();
}

QString SaveError(const QString &Path, const QList<QByteArray> &Headings,
                  const QList<QList<QByteArray>> &Rows)
{
    try {
        SaveDeviceList(Path, Headings, Rows);
    } catch (const std::runtime_error &Error) {
        return QString::fromUtf8(Error.what());
    }
    return {};
}

// Takes bytes until its capacity is used up, then refuses every write.
class TSmallDevice final : public QBuffer
{
public:
    explicit TSmallDevice(qint64 Capacity)
        : Capacity(Capacity)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 writeData(const char *Data, qint64 Length) override
    {
        if (size() + Length > Capacity)
            return -1;
        return QBuffer::writeData(Data, Length);
    }

private:
    qint64 Capacity;
};

#ifdef Q_OS_LINUX
// A tmpfs mounted for one case, unmounted before its folder is removed.
class TMount
{
public:
    TMount() = default;
    ~TMount()
    {
        if (!Dir.isEmpty())
            ::umount2(Dir.constData(), MNT_DETACH);
    }
    Q_DISABLE_COPY_MOVE(TMount)

    bool Make(const QString &Path, const QByteArray &Options)
    {
        const QByteArray Target = QFile::encodeName(Path);
        if (::mount("tmpfs", Target.constData(), "tmpfs", 0, Options.constData()) != 0)
            return false;
        Dir = Target;
        return true;
    }

private:
    QByteArray Dir;
};

// Set by main() before the application starts its threads.
bool OwnMountNamespace = false;
#endif

} // namespace

class TestDeviceListExport : public QObject
{
    Q_OBJECT

    static bool InCI()
    {
        const QString CI = qEnvironmentVariable("CI");
        return CI.compare(u"true", Qt::CaseInsensitive) == 0 || CI == u"1";
    }

#ifdef Q_OS_LINUX
    static bool RemountReadOnly(const QString &Dir)
    {
        return ::mount(nullptr, QFile::encodeName(Dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }
#endif

    // Fills the file system that holds Dir until it has no room left.
    static bool Fill(const QString &Dir)
    {
        QFile Filler(Dir + u"/filler"_s);
        if (!Filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray Block(512, 'x');
        while (Filler.write(Block) == Block.size()) {
        }
        return Filler.error() == QFileDevice::WriteError || Filler.error() == QFileDevice::ResourceError;
    }

#ifdef Q_OS_LINUX
    // The user who runs the save: 65534 when the test runs as root, so that
    // the folder's and the file's permissions count; the test's own user
    // otherwise.
    static constexpr uid_t OrdinaryUser = 65534;

    static bool SetOwnerAndMode(const QString &Path, bool ForUser, mode_t Mode)
    {
        const QByteArray Name = QFile::encodeName(Path);
        if (::geteuid() == 0 && ForUser && ::chown(Name.constData(), OrdinaryUser, OrdinaryUser) != 0)
            return false;
        return ::chmod(Name.constData(), Mode) == 0;
    }

    static ino_t Inode(const QString &Path)
    {
        struct stat Status = {};
        return ::stat(QFile::encodeName(Path).constData(), &Status) == 0 ? Status.st_ino : 0;
    }

#endif

    static QStringList Entries(const QString &Dir)
    {
        return QDir(Dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
    }

private slots:
    // The bytes written for the grid's rows as the grid holds them: the
    // heading line, each row in the order shown, the quoting rule and the
    // cells' own bytes.
    void writesGrid_data()
    {
        QTest::addColumn<QList<QByteArray>>("Names");
        QTest::addColumn<int>("SortColumn");
        QTest::addColumn<int>("HeadingClicks");
        QTest::addColumn<QByteArray>("Expected");

        QTest::newRow("empty grid") << QList<QByteArray>{} << -1 << 0 << Header;
        QTest::newRow("plain name") << QList<QByteArray>{"Hall"} << -1 << 0 << Header + "1,Hall" + Rest;
        QTest::newRow("space") << QList<QByteArray>{"Boiler room"} << -1 << 0
                               << Header + "1,\"Boiler room\"" + Rest;
        QTest::newRow("comma") << QList<QByteArray>{"Hall,East"} << -1 << 0
                               << Header + "1,\"Hall,East\"" + Rest;
        QTest::newRow("tab") << QList<QByteArray>{"A\tB"} << -1 << 0 << Header + "1,\"A\tB\"" + Rest;
        QTest::newRow("double quote")
            << QList<QByteArray>{"A\"B"} << -1 << 0 << Header + "1,\"A\"\"B\"" + Rest;
        QTest::newRow("only double quotes")
            << QList<QByteArray>{"\"\""} << -1 << 0 << Header + "1,\"\"\"\"\"\"" + Rest;
        QTest::newRow("line break") << QList<QByteArray>{"Up\r\nDown"} << -1 << 0
                                    << Header + "1,\"Up\r\nDown\"" + Rest;
        QTest::newRow("control byte")
            << QList<QByteArray>{"A\x01"} << -1 << 0 << Header + "1,\"A\x01\"" + Rest;
        QTest::newRow("DEL is not quoted")
            << QList<QByteArray>{"A\x7f"} << -1 << 0 << Header + "1,A\x7f" + Rest;
        QTest::newRow("UTF-8 above 127") << QList<QByteArray>{"K\xc3\xbc"
                                                              "che"}
                                         << -1 << 0
                                         << Header +
                                                "1,K\xc3\xbc"
                                                "che" +
                                                Rest;
        QTest::newRow("bytes that are not UTF-8")
            << QList<QByteArray>{"\xff\x80\xfe"} << -1 << 0 << Header + "1,\xff\x80\xfe" + Rest;
        QTest::newRow("empty name") << QList<QByteArray>{""} << -1 << 0 << Header + "1," + Rest;
        QTest::newRow("zero byte ends the name")
            << QList<QByteArray>{QByteArray("AB\0CD", 5)} << -1 << 0 << Header + "1,AB" + Rest;

        QList<QByteArray> Dozen;
        QByteArray DozenLines = Header;
        for (int Number = 1; Number <= 12; ++Number) {
            Dozen.append("Device" + QByteArray::number(Number));
            DozenLines += QByteArray::number(Number) + ",Device" + QByteArray::number(Number) + Rest;
        }
        QTest::newRow("a dozen rows") << Dozen << -1 << 0 << DozenLines;

        // Each row keeps the number it was given when it was added.
        const QList<QByteArray> Unsorted{"Cellar", "attic", "Boiler room"};
        QTest::newRow("sorted by name")
            << Unsorted << 1 << 1
            << Header + "2,attic" + Rest + "3,\"Boiler room\"" + Rest + "1,Cellar" + Rest;
        QTest::newRow("sorted by name, descending")
            << Unsorted << 1 << 2
            << Header + "1,Cellar" + Rest + "3,\"Boiler room\"" + Rest + "2,attic" + Rest;
    }

    void writesGrid()
    {
        QFETCH(QList<QByteArray>, Names);
        QFETCH(int, SortColumn);
        QFETCH(int, HeadingClicks);
        QFETCH(QByteArray, Expected);

        TSearchGrid Grid;
        Grid.resize(1000, 400);
        Grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Grid));
        for (const QByteArray &Name : Names)
            Grid.AddDevice(MakeDevice(Name));
        if (SortColumn >= 0) {
            QHeaderView *Heading = Grid.horizontalHeader();
            const QPoint Centre(Heading->sectionViewportPosition(SortColumn) +
                                    Heading->sectionSize(SortColumn) / 2,
                                Heading->height() / 2);
            for (int Click = 0; Click < HeadingClicks; ++Click) {
                // Two clicks in a row would make a double click.
                QTest::mouseClick(Heading->viewport(), Qt::LeftButton, {}, Centre, 600);
            }
            QCOMPARE(Grid.SortColumn(), SortColumn);
        }

        QBuffer Buffer;
        QVERIFY(Buffer.open(QIODevice::WriteOnly));
        QVERIFY(WriteDeviceList(&Buffer, Grid.Headings(), Grid.DeviceRows()));
        QCOMPARE(Buffer.data(), Expected);
    }

    // A refused write is reported, whether it hits the heading line or a row.
    void reportsRefusedWrite_data()
    {
        QTest::addColumn<qint64>("Capacity");
        QTest::newRow("nothing fits") << qint64(0);
        QTest::newRow("the heading fits") << qint64(Header.size());
        QTest::newRow("all but the last row fits") << qint64(Header.size() + 2 * (7 + Rest.size()));
    }

    void reportsRefusedWrite()
    {
        QFETCH(qint64, Capacity);
        TSmallDevice Device(Capacity);
        const QList<QList<QByteArray>> Rows(3, QList<QByteArray>{"1", "Hall", "00:1A:2B:3C:4D:5E",
                                                                 "192.168.1.20", "255.255.255.0",
                                                                 "192.168.1.1", "ZEV+"});
        QVERIFY(!WriteDeviceList(&Device, TSearchGrid().Headings(), Rows));
    }

    // A new file holds exactly the list and gets the usual permissions of a
    // new file; an existing one is replaced whole, shorter or not, and
    // nothing else is left in the folder.
    void savesFile_data()
    {
        QTest::addColumn<QByteArray>("OldContent");
        QTest::newRow("new file") << QByteArray();
        QTest::newRow("replaces a longer file") << QByteArray(4096, 'o');
        QTest::newRow("replaces an empty file") << QByteArray("");
    }

    void savesFile()
    {
        QFETCH(QByteArray, OldContent);
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(u"Device list.csv"_s);
        if (!OldContent.isNull())
            QVERIFY(WriteAll(Path, OldContent));

        const QList<QList<QByteArray>> Rows{
            {"1", "Hall", "00:1A:2B:3C:4D:5E", "192.168.1.20", "255.255.255.0", "192.168.1.1", "ZEV+"}};
        SaveDeviceList(Path, TSearchGrid().Headings(), Rows);

        QCOMPARE(ReadAll(Path), Header + "1,Hall" + Rest);
        QCOMPARE(Entries(Dir.path()), QStringList{u"Device list.csv"_s});
#ifdef Q_OS_LINUX
        if (OldContent.isNull()) {
            const mode_t Mask = ::umask(0);
            ::umask(Mask);
            struct stat Status = {};
            QCOMPARE(::stat(QFile::encodeName(Path).constData(), &Status), 0);
            QCOMPARE(Status.st_mode & 0777, 0666 & ~Mask);
        }
#endif
    }

    // A failed save raises the error the user sees, leaves a file that was
    // there with its old content and leaves nothing else behind.
    void failedSave_data()
    {
        QTest::addColumn<QString>("Case");
        QTest::addColumn<QString>("Error");
        QTest::newRow("folder does not exist") << u"missing"_s << u"Unable to create file \"%1\""_s;
        QTest::newRow("path is a folder") << u"folder"_s << u"Unable to create file \"%1\""_s;
        QTest::newRow("read-only folder") << u"read-only"_s << u"Unable to create file \"%1\""_s;
        QTest::newRow("full file system") << u"full"_s << u"Stream write error"_s;
    }

    void failedSave()
    {
        QFETCH(QString, Case);
        QFETCH(QString, Error);

        QTemporaryDir Base;
#ifdef Q_OS_LINUX
        TMount Mount;
#endif
        const QString Dir = Base.filePath(u"target"_s);
        QVERIFY(QDir().mkpath(Dir));
        const QByteArray Old = "old list\r\n";
        QString Path = Dir + u"/Device list.csv"_s;

        if (Case == u"missing") {
            Path = Dir + u"/no such folder/Device list.csv"_s;
        } else if (Case == u"folder") {
            QVERIFY(QDir().mkpath(Path));
        } else {
#ifdef Q_OS_LINUX
            if (!OwnMountNamespace) {
                if (InCI())
                    QFAIL("mounting needs root and a mount namespace of its own");
                QSKIP("mounting needs root and a mount namespace of its own");
            }
            QVERIFY2(Mount.Make(Dir, "size=64k,mode=0755"), qPrintable(qt_error_string(errno)));
            QVERIFY(WriteAll(Path, Old));
            if (Case == u"read-only")
                QVERIFY(RemountReadOnly(Dir));
            else
                QVERIFY(Fill(Dir));
#else
            QSKIP("read-only and full file systems are made with Linux mounts");
#endif
        }
        const QStringList Before = Entries(Dir);

        QList<QList<QByteArray>> Rows;
        for (int Number = 1; Number <= 12; ++Number)
            Rows.append({QByteArray::number(Number), "Device", "00:1A:2B:3C:4D:5E", "192.168.1.20",
                         "255.255.255.0", "192.168.1.1", "ZEV+"});
        QCOMPARE(SaveError(Path, TSearchGrid().Headings(), Rows),
                 Error.contains(u"%1") ? Error.arg(QDir::toNativeSeparators(Path)) : Error);

        QCOMPARE(Entries(Dir), Before);
        if (Case == u"read-only" || Case == u"full")
            QCOMPARE(ReadAll(Path), Old);
        if (Case == u"folder")
            QVERIFY(QFileInfo(Path).isDir());
    }

#ifdef Q_OS_LINUX
    // Saving as an ordinary user. A folder the user may not write to, over
    // a file the user may: the file is written in place, as no temporary
    // file can be made beside it. In a folder the user may write to the
    // new list replaces the file whole, a new file in its place. A file
    // the user may not write in such a folder, or none at all, cannot be
    // made.
    void savesAsOrdinaryUser_data()
    {
        QTest::addColumn<bool>("FolderWritable");
        QTest::addColumn<int>("FileMode");
        QTest::addColumn<bool>("Saved");
        QTest::addColumn<bool>("SameFile");
        QTest::newRow("read-only folder, writable file") << false << 0644 << true << true;
        QTest::newRow("writable folder, writable file") << true << 0644 << true << false;
        QTest::newRow("read-only folder, read-only file") << false << 0444 << false << true;
        QTest::newRow("read-only folder, no file") << false << -1 << false << false;
    }

    void savesAsOrdinaryUser()
    {
        QFETCH(bool, FolderWritable);
        QFETCH(int, FileMode);
        QFETCH(bool, Saved);
        QFETCH(bool, SameFile);

        QStringList Command{QStringLiteral(ZEV_DEVICELIST_SAVE)};
        if (::geteuid() == 0) {
            const QString Setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
            if (Setpriv.isEmpty()) {
                if (InCI())
                    QFAIL("no setpriv to run the save as an ordinary user");
                QSKIP("no setpriv to run the save as an ordinary user");
            }
            Command =
                QStringList{Setpriv, u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s} + Command;
        }

        QTemporaryDir Base;
        QVERIFY(Base.isValid());
        QVERIFY(SetOwnerAndMode(Base.path(), false, 0755));
        const QString Dir = Base.filePath(u"target"_s);
        QVERIFY(QDir().mkdir(Dir));
        // Writable again at the end, so that the folder can be removed.
        const auto RestoreFolder = qScopeGuard([&Dir] { ::chmod(QFile::encodeName(Dir).constData(), 0755); });
        const QString Path = Dir + u"/Device list.csv"_s;
        const QByteArray Old = "old list\r\n";
        if (FileMode >= 0) {
            QVERIFY(WriteAll(Path, Old));
            QVERIFY(SetOwnerAndMode(Path, true, mode_t(FileMode)));
        }
        const ino_t Before = Inode(Path);
        QVERIFY(SetOwnerAndMode(Dir, FolderWritable, FolderWritable ? 0755 : 0555));

        QProcess Save;
        Save.start(Command.takeFirst(), Command << Path);
        QVERIFY(Save.waitForFinished(30000));
        const QString Error = QString::fromUtf8(Save.readAllStandardError());
        QCOMPARE(Save.exitStatus(), QProcess::NormalExit);
        if (Saved) {
            QVERIFY2(Save.exitCode() == 0, qPrintable(Error));
            QCOMPARE(ReadAll(Path), Header + "1,Hall" + Rest);
        } else {
            QCOMPARE(Save.exitCode(), 1);
            QCOMPARE(Error, u"Unable to create file \"%1\""_s.arg(Path));
            if (FileMode >= 0)
                QCOMPARE(ReadAll(Path), Old);
        }
        if (FileMode >= 0)
            QCOMPARE(Inode(Path) == Before, SameFile);
        QCOMPARE(Entries(Dir), FileMode >= 0 || Saved ? QStringList{u"Device list.csv"_s} : QStringList());
    }
#endif
};

int main(int argc, char *argv[])
{
    // A mount namespace of its own, made while the process has one thread:
    // the test's mounts never show outside it and go away with it.
#ifdef Q_OS_LINUX
    OwnMountNamespace =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
#endif
    QApplication App(argc, argv);
    TestDeviceListExport Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_devicelistexport.moc"
