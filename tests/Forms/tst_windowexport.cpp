// The window's export through the table's popup menu and the real save
// dialog, driven as a user would, and the device web page opened by a
// double click. No coordinator exists here, so nothing can start a search;
// the URL opener is replaced, so no browser starts.
#include "mainform.h"

#include "device.h"
#include "errorbox.h"
#include "savedialog.h"
#include "searchgrid.h"
#include "testdevice.h"
#include "urlopener.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The shared test device, with a MAC address of its own.
TDevice WithMAC(TDevice Device, const QByteArray &MAC)
{
    Device.MAC = MAC;
    return Device;
}

// The devices of the expected export, in the order they are reported.
const QList<TDevice> Devices{
    WithMAC(MakeDevice("Boiler room", "192.168.1.20", "KLOD"), "00:1A:2B:3C:4D:5E"),
    WithMAC(MakeDevice("Pump, east", "192.168.1.21", "VELKAN-720"), "02:00:00:00:00:02"),
    WithMAC(MakeDevice("K\xc3\xbc"
                       "che",
                       "192.168.1.22", "ZEV+"),
            "02:00:00:00:00:03"),
    WithMAC(MakeDevice("", "192.168.1.23", "X-9"), "02:00:00:00:00:04"),
    WithMAC(MakeDevice("Say \"hi\"", "192.168.1.24", "ZEV"), "02:00:00:00:00:05"),
};

QByteArray ReadAll(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// As the window system delivers it: the second press comes before the
// double-click event.
void DoubleClick(QWidget *Target, QPoint Pos)
{
    QTest::mouseClick(Target, Qt::LeftButton, {}, Pos);
    QTest::mousePress(Target, Qt::LeftButton, {}, Pos);
    QTest::mouseDClick(Target, Qt::LeftButton, {}, Pos);
    QTest::mouseRelease(Target, Qt::LeftButton, {}, Pos);
}

QPushButton *AcceptButton(QFileDialog *Dialog)
{
    auto *Box = Dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
    for (QAbstractButton *Button : Box ? Box->buttons() : QList<QAbstractButton *>()) {
        if (Box->buttonRole(Button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton *>(Button);
    }
    return nullptr;
}

} // namespace

class TestWindowExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> Form;
    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<QTimer> Poll;
    QString StartFolder;
    QStringList Urls;
    QStringList ErrorTexts;
    // What a file dialog showed when it opened, and whether any other
    // dialog asked something after it.
    struct TSeen
    {
        bool Opened = false;
        bool Native = true;
        QString Directory;
        QString Name;
        QStringList Filters;
        bool Asked = false;
    } Seen;

    template<typename T> T *Find(const QString &Name) { return Form->findChild<T *>(Name); }

    // Answers the next file dialog: records what it offers, then lets
    // Answer act on it. A question that another dialog asks afterwards is
    // recorded and declined. Gives up after ten seconds.
    void WhenDialogOpens(const std::function<void(QFileDialog *)> &Answer)
    {
        Seen = {};
        Poll = std::make_unique<QTimer>();
        const QDeadlineTimer Deadline(10000);
        connect(Poll.get(), &QTimer::timeout, this, [this, Deadline, Answer] {
            QWidget *Modal = QApplication::activeModalWidget();
            if (auto *Box = qobject_cast<QMessageBox *>(Modal)) {
                Seen.Asked = true;
                Box->reject();
                return;
            }
            auto *Dialog = qobject_cast<QFileDialog *>(Modal);
            if (Dialog && !Seen.Opened) {
                Seen.Opened = true;
                Seen.Native = !Dialog->testOption(QFileDialog::DontUseNativeDialog);
                Seen.Directory = Dialog->directory().absolutePath();
                auto *NameEdit = Dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                Seen.Name = NameEdit ? NameEdit->text() : QString();
                Seen.Filters = Dialog->nameFilters();
                Answer(Dialog);
                return;
            }
            if (Deadline.hasExpired()) {
                Poll->stop();
                if (Dialog)
                    Dialog->reject();
            }
        });
        Poll->start(10);
    }

    static void TypeAndAccept(QFileDialog *Dialog, const QString &Name,
                              const std::function<void()> &BeforeAccept = {})
    {
        auto *NameEdit = Dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(NameEdit);
        // Typed into a dialog without the focus, the name would leave the
        // dialog's list selecting the folder rather than naming a file.
        Dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Dialog));
        QTRY_VERIFY(NameEdit->hasFocus());
        NameEdit->selectAll();
        QTest::keyClick(NameEdit, Qt::Key_Backspace);
        QTest::keyClicks(NameEdit, Name);
        if (BeforeAccept)
            BeforeAccept();
        Accept(Dialog);
    }

    static void Accept(QFileDialog *Dialog)
    {
        QPushButton *Button = AcceptButton(Dialog);
        QVERIFY(Button);
        QTest::mouseClick(Button, Qt::LeftButton);
    }

    // "Export to CSV" from the menu that a right click on the table opens.
    void ExportThroughMenu()
    {
        auto *Grid = Find<TSearchGrid>(u"SearchGrid"_s);
        auto *Menu = Find<QMenu>(u"PopupMenu1"_s);
        auto *Item = Find<QAction>(u"MenuItem1"_s);
        const QPoint At(300, 200);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Grid->viewport()->mapToGlobal(At));
        QApplication::sendEvent(Grid->viewport(), &Event);
        QTRY_VERIFY(Menu->isVisible());
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
    }

    void SortByColumn(int Column)
    {
        QHeaderView *Heading = Find<TSearchGrid>(u"SearchGrid"_s)->horizontalHeader();
        const QPoint Centre(Heading->sectionViewportPosition(Column) + Heading->sectionSize(Column) / 2,
                            Heading->height() / 2);
        QTest::mouseClick(Heading->viewport(), Qt::LeftButton, {}, Centre);
    }

    void AddDevices(qsizetype Count)
    {
        for (qsizetype Index = 0; Index < Count; ++Index)
            Form->SearchDeviceFound(Devices[Index]);
    }

    [[nodiscard]] QString FileName() { return Find<TSaveDialog>(u"SaveDialog1"_s)->FileName; }

private slots:
    void initTestCase()
    {
        StartFolder = QDir::currentPath();
        SetUrlOpener([this](const QString &URL) {
            Urls.append(URL);
            return true;
        });
        SetErrorBoxPresenter([this](const QString &Text) {
            ErrorTexts.append(Text);
            return TErrorBoxAnswer::Ok;
        });
    }

    void cleanupTestCase()
    {
        SetUrlOpener({});
        SetErrorBoxPresenter({});
    }

    // The program's working folder is a fresh one for each case, so that
    // the dialog's "." is known.
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(Folder->path()));
        Urls.clear();
        ErrorTexts.clear();
        Form = std::make_unique<TForm1>();
        Form->resize(1212, 861);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

    void cleanup()
    {
        Poll.reset();
        Form.reset();
        QDir::setCurrent(StartFolder);
        Folder.reset();
    }

    // The dialog offers "Device list.csv" in the working folder with the one
    // filter; accepted, the file holds the rows as sorted on screen, byte
    // for byte, and the dialog keeps the full path for next time.
    void exportThroughMenuAndDialog()
    {
        AddDevices(Devices.size());
        SortByColumn(1);
        WhenDialogOpens([](QFileDialog *Dialog) { Accept(Dialog); });

        ExportThroughMenu();

        QVERIFY(Seen.Opened);
        QVERIFY(!Seen.Native);
        QCOMPARE(Seen.Directory, QDir(Folder->path()).absolutePath());
        QCOMPARE(Seen.Name, u"Device list.csv"_s);
        QCOMPARE(Seen.Filters, QStringList{u"Comma separated values (*.csv)"_s});
        const QString Path = QDir(Folder->path()).absoluteFilePath(u"Device list.csv"_s);
        QCOMPARE(FileName(), Path);
        QCOMPARE(ReadAll(Path), ReadAll(u":/windowexport.csv"_s));
        QVERIFY(ErrorTexts.isEmpty());
        QVERIFY(!Seen.Asked);
    }

    // A typed name is where the file goes; the next export offers that path
    // again, wherever the working folder is by then, and replaces the file
    // without a question.
    void secondExportOffersPathAndReplaces()
    {
        const QString Path = QDir(Folder->path()).absoluteFilePath(u"devices.csv"_s);
        AddDevices(1);
        WhenDialogOpens([](QFileDialog *Dialog) { TypeAndAccept(Dialog, u"devices.csv"_s); });
        ExportThroughMenu();
        QVERIFY(Seen.Opened);
        QCOMPARE(FileName(), Path);
        const QByteArray First = ReadAll(Path);
        QCOMPARE(First.count("\r\n"), 2);

        QTemporaryDir Elsewhere;
        QVERIFY(QDir::setCurrent(Elsewhere.path()));
        Form->SearchDeviceFound(Devices[1]);
        WhenDialogOpens([](QFileDialog *Dialog) { Accept(Dialog); });
        ExportThroughMenu();
        QVERIFY(Seen.Opened);
        QCOMPARE(Seen.Directory, QDir(Folder->path()).absolutePath());
        QCOMPARE(Seen.Name, u"devices.csv"_s);
        QVERIFY(!Seen.Asked);
        QCOMPARE(FileName(), Path);
        const QByteArray Second = ReadAll(Path);
        QCOMPARE(Second.count("\r\n"), 3);
        QVERIFY(Second.startsWith(First));
        QCOMPARE(QDir(Folder->path()).entryList(QDir::Files), QStringList{u"devices.csv"_s});
        QVERIFY(QDir(Elsewhere.path()).isEmpty());
    }

    // A cancelled dialog writes nothing and keeps the name it offered.
    void cancelWritesNothing()
    {
        AddDevices(2);
        WhenDialogOpens([](QFileDialog *Dialog) { Dialog->reject(); });
        ExportThroughMenu();
        QVERIFY(Seen.Opened);
        QCOMPARE(FileName(), u"Device list.csv"_s);
        QCOMPARE(QDir(Folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(ErrorTexts.isEmpty());
    }

    // A file that cannot be made is reported in the error box with its
    // path; the window goes on with its table as it was. Here the folder
    // chosen goes away before the dialog is accepted.
    void failedExportShowsError()
    {
        AddDevices(2);
        // The chosen file's folder goes away while the dialog closes.
        const QString Gone = QDir(Folder->path()).absoluteFilePath(u"gone"_s);
        QVERIFY(QDir().mkdir(Gone));
        const QString Path = Gone + u"/devices.csv"_s;
        WhenDialogOpens([Gone, Path](QFileDialog *Dialog) {
            TypeAndAccept(Dialog, Path, [Gone] { QVERIFY(QDir().rmdir(Gone)); });
        });
        ExportThroughMenu();
        QVERIFY(Seen.Opened);
        QCOMPARE(ErrorTexts,
                 QStringList{u"Unable to create file \"%1\".\n\n"
                             "Press OK to ignore and risk data corruption.\n"
                             "Press Abort to kill the program."_s.arg(QDir::toNativeSeparators(Path))});
        QVERIFY(!QFileInfo::exists(Gone));
        QCOMPARE(FileName(), Path);
        QCOMPARE(Find<TSearchGrid>(u"SearchGrid"_s)->DeviceRows().size(), 2);
        QVERIFY(Form->isVisible());
    }

    // A double click hands "http://" and the current row's address to the
    // desktop: the row clicked; after a heading double click, the device
    // that the current row holds once sorted; below the rows, the current
    // row; with no device row, "http://" alone.
    void doubleClickOpensWebPage_data()
    {
        QTest::addColumn<int>("DeviceCount");
        QTest::addColumn<QString>("Where");
        QTest::addColumn<QString>("Expected");
        QTest::newRow("second row") << 3 << u"row 1"_s << u"http://192.168.1.21"_s;
        QTest::newRow("first row") << 3 << u"row 0"_s << u"http://192.168.1.20"_s;
        QTest::newRow("model heading, after the sort") << 3 << u"heading 6"_s << u"http://192.168.1.21"_s;
        QTest::newRow("below the rows") << 3 << u"below"_s << u"http://192.168.1.20"_s;
        QTest::newRow("empty grid") << 0 << u"below"_s << u"http://"_s;
        QTest::newRow("empty grid, heading") << 0 << u"heading 3"_s << u"http://"_s;
    }

    void doubleClickOpensWebPage()
    {
        QFETCH(int, DeviceCount);
        QFETCH(QString, Where);
        QFETCH(QString, Expected);

        auto *Grid = Find<TSearchGrid>(u"SearchGrid"_s);
        AddDevices(DeviceCount);
        const int Number = Where.section(u' ', 1).toInt();
        if (Where.startsWith(u"row")) {
            const QPoint At = Grid->visualRect(Grid->model()->index(Number, 1)).center();
            DoubleClick(Grid->viewport(), At);
        } else if (Where.startsWith(u"heading")) {
            QHeaderView *Heading = Grid->horizontalHeader();
            const QPoint At(Heading->sectionViewportPosition(Number) + 10, Heading->height() / 2);
            DoubleClick(Heading->viewport(), At);
            // The first click sorted, the second did not sort back.
            QCOMPARE(Grid->SortColumn(), Number);
            QCOMPARE(Grid->SortDirection(), Qt::AscendingOrder);
        } else {
            DoubleClick(Grid->viewport(), QPoint(300, Grid->viewport()->height() - 5));
        }
        QCOMPARE(Urls, QStringList{Expected});
    }
};

QTEST_MAIN(TestWindowExport)
#include "tst_windowexport.moc"
