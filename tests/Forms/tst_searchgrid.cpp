/*
 * Exercises TSearchGrid, the table of found devices, through its public calls and through
 * simulated mouse, keyboard and tooltip events. Each test slot builds a fresh grid, fills it with
 * AddDevice from MakeDevice or DeviceAt records, and checks three things against each other: the
 * cell texts on screen, the byte rows DeviceRows returns for export, and the sort, current-row and
 * selection state. The helpers in the anonymous namespace turn rows and headings into points and
 * rectangles in the right widget's coordinates, replay input in the order the window system
 * delivers it, and sample grabbed images for colours and text position. Slots that click, hover or
 * paint first show the grid with Shown or inside a host, because visualRect and section positions
 * only mean something once the widget is laid out and exposed. The tooltip tests also read the
 * global QToolTip state, which is shared by every widget in the process.
 */
#include "searchgrid.h"

#include "device.h"
#include "devicerow.h"
#include "lclcolor.h"
#include "searchgridwidths.h"
#include "testdevice.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <array>

using TWidths = std::array<int, SearchGridColumnCount>;
// Lets a std::array of column widths travel through QTest data columns and QFETCH, which require a
// registered metatype.
Q_DECLARE_METATYPE(TWidths)

namespace {

// Builds a QStringList from UTF-8 literals, so expected cell texts can be written inline.
QStringList Texts(std::initializer_list<const char *> Items)
{
    QStringList Result;
    for (const char *Item : Items)
        Result.append(QString::fromUtf8(Item));
    return Result;
}

// Reads one column top to bottom in the grid's current visual order. A row with no item in that
// column yields an empty string rather than failing.
QStringList ColumnTexts(const TSearchGrid &Grid, int Column)
{
    QStringList Result;
    for (int Row = 0; Row < Grid.rowCount(); ++Row)
        Result.append(Grid.item(Row, Column) ? Grid.item(Row, Column)->text() : QString());
    return Result;
}

// Sorted because the selection model does not promise any order for selectedRows, and the tests
// compare against ascending lists.
QList<int> SelectedRows(const TSearchGrid &Grid)
{
    QList<int> Rows;
    for (const QModelIndex &Index : Grid.selectionModel()->selectedRows())
        Rows.append(Index.row());
    std::sort(Rows.begin(), Rows.end());
    return Rows;
}

// Centre of a heading section, in the header viewport's coordinates. This is where QTest must
// deliver header clicks and drags.
QPoint SectionPoint(const TSearchGrid &Grid, int Column)
{
    const QHeaderView *Header = Grid.horizontalHeader();
    return {Header->sectionViewportPosition(Column) + Header->sectionSize(Column) / 2, Header->height() / 2};
}

// A plain left click on a heading: press and release on the same section, which is the only header
// gesture the tests expect to sort.
void ClickHeading(TSearchGrid &Grid, int Column)
{
    QTest::mouseClick(Grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, SectionPoint(Grid, Column));
}

// In the viewport's coordinates.
QPoint RowPoint(const TSearchGrid &Grid, int Row)
{
    // Uses column 1, the name column, so the point always falls inside a data cell of that row.
    return Grid.visualRect(Grid.model()->index(Row, 1)).center();
}

QPoint BelowRows(const TSearchGrid &Grid)
{
    // Needs at least one row. The point lies 20 pixels below the last row, in empty viewport space
    // that no row covers.
    const QRect Last = Grid.visualRect(Grid.model()->index(Grid.rowCount() - 1, 1));
    return {Last.center().x(), Last.bottom() + 20};
}

// As the window system delivers it: the second press comes before the
// double-click event.
void RealDoubleClick(QWidget *Target, QPoint Pos)
{
    QTest::mouseClick(Target, Qt::LeftButton, {}, Pos);
    QTest::mousePress(Target, Qt::LeftButton, {}, Pos);
    QTest::mouseDClick(Target, Qt::LeftButton, {}, Pos);
    QTest::mouseRelease(Target, Qt::LeftButton, {}, Pos);
}

QRect CellRect(const TSearchGrid &Grid, int Row, int Column)
{
    // Moves the cell from viewport coordinates into the grid's own coordinates, because grab()
    // images are taken in the grid's coordinate space and the viewport is offset by the frame and
    // the header.
    return Grid.visualRect(Grid.model()->index(Row, Column))
        .translated(Grid.viewport()->mapTo(&Grid, QPoint(0, 0)));
}

QRect HeadingRect(const TSearchGrid &Grid, int Column)
{
    const QHeaderView *Header = Grid.horizontalHeader();
    // Same translation for a heading: from the header viewport into grid coordinates, so the
    // rectangle can index a grabbed image.
    return QRect(Header->sectionViewportPosition(Column), 0, Header->sectionSize(Column), Header->height())
        .translated(Header->viewport()->mapTo(&Grid, QPoint(0, 0)));
}

// Largest difference in any single channel. For example, orange (250,155,45) against white
// (255,255,255) gives 210, from the blue channel.
int Distance(QColor A, QColor B)
{
    return std::max(
        {std::abs(A.red() - B.red()), std::abs(A.green() - B.green()), std::abs(A.blue() - B.blue())});
}

// The text's colour: the pixel farthest from the background.
QColor InkColor(const QImage &Image, const QRect &Area, QColor Background)
{
    // Starting at the background means an area with no text returns the background itself.
    QColor Ink = Background;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Distance(Image.pixelColor(X, Y), Background) > Distance(Ink, Background))
                Ink = Image.pixelColor(X, Y);
    return Ink;
}

// Top-left corner of the pixels that differ from the background.
QPoint InkOrigin(const QImage &Image, const QRect &Area, QColor Background)
{
    // Starts one past the bottom-right corner. If no pixel differs by more than 60 in some
    // channel, that sentinel is returned unchanged.
    QPoint Origin(Area.right() + 1, Area.bottom() + 1);
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Distance(Image.pixelColor(X, Y), Background) > 60) {
                Origin.setX(std::min(Origin.x(), X));
                Origin.setY(std::min(Origin.y(), Y));
            }
    return Origin;
}

// Rests the mouse on a row, as the window system reports it, and returns
// the text of the tooltip shown; empty when none is.
QString HoverRow(TSearchGrid &Grid, int Row)
{
    const QPoint Pos = RowPoint(Grid, Row);
    // The help event carries both the local and the global position, as a real hover does, and
    // goes straight to the viewport that decides on the tooltip.
    QHelpEvent Help(QEvent::ToolTip, Pos, Grid.viewport()->mapToGlobal(Pos));
    QCoreApplication::sendEvent(Grid.viewport(), &Help);
    // QToolTip is global, so a tooltip still visible from an earlier hover would also count here.
    if (!QToolTip::isVisible())
        return {};
    QTextDocument Shown;
    // The tooltip text may be rich text. Parsing it and taking the raw text lets callers compare
    // plain sentences.
    Shown.setHtml(QToolTip::text());
    return Shown.toRawText();
}

// Shows the grid on its own at the given size, for the cases that paint,
// click or hover; false when it never appears.
bool Shown(TSearchGrid &Grid, QSize Size)
{
    // Sets the size before show so the first layout, and with it the column widths, already uses
    // the requested size.
    Grid.resize(Size);
    Grid.show();
    return QTest::qWaitForWindowExposed(&Grid);
}

TDevice DeviceAt(const QByteArray &Name, const QByteArray &MAC, const QByteArray &IP)
{
    // MakeDevice takes no MAC, so the MAC is overwritten afterwards. The tooltip texts name
    // devices by these MACs.
    TDevice Device = MakeDevice(Name, IP);
    Device.MAC = MAC;
    return Device;
}

} // namespace

class TestSearchGrid : public QObject
{
    Q_OBJECT

private slots:
    void headings();
    void settings();
    void numbering();
    void displayedModel_data();
    void displayedModel();
    void cellBytes_data();
    void cellBytes();
    void emptyDevice();
    void deviceIsCopied();
    void columnWidths_data();
    void columnWidths();
    void columnWidthsFollowOuterWidth_data();
    void columnWidthsFollowOuterWidth();
    void sorting_data();
    void sorting();
    void rowsAddedAfterSortGoToBottom();
    void sortStateOnEmptyGridAndAcrossClear();
    void headingGestures_data();
    void headingGestures();
    void currentRow();
    void currentRowKeepsIndexAfterSort();
    void rangeSelection();
    void otherButtonsKeepCurrentRow_data();
    void otherButtonsKeepCurrentRow();
    void rightClickOpensContextMenu_data();
    void rightClickOpensContextMenu();
    void doubleClick_data();
    void doubleClick();
    void painting();
    void noSortArrow();
    void repaintsWhileRowsPourIn();
    void toolTipSaysWhyADeviceIsOutOfReach();
    void rowWithoutDiagnosisHasNoToolTip();
    void screenshot();
};

// The number column's heading is empty. Headings() returns the same byte strings the model reports
// as horizontal header data.
void TestSearchGrid::headings()
{
    TSearchGrid Grid;
    const QList<QByteArray> Expected{
        "", "Device Name", "MAC Address", "IP Address", "Subnet Mask", "Default Gateway", "Model"};
    QCOMPARE(Grid.Headings(), Expected);
    QCOMPARE(Grid.columnCount(), 7);
    for (int Column = 0; Column < 7; ++Column)
        QCOMPARE(Grid.model()->headerData(Column, Qt::Horizontal).toString().toUtf8(), Expected[Column]);
    QCOMPARE(Grid.rowCount(), 0);
    QVERIFY(Grid.DeviceRows().isEmpty());
}

void TestSearchGrid::settings()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 300}));
    Grid.AddDevice(MakeDevice("Alpha"));
    Grid.AddDevice(MakeDevice("Beta"));

    QHeaderView *Header = Grid.horizontalHeader();
    // The heading font is set by pixel size, 16, independent of the screen's DPI.
    QCOMPARE(Header->font().pixelSize(), 16);
    QVERIFY(!Grid.verticalHeader()->isVisible());
    QCOMPARE(Grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(Grid.selectionMode(), QAbstractItemView::ContiguousSelection);

    // Cells cannot be edited, neither by keyboard nor by double click.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 1));
    // F2 and typing are the usual ways to start an edit; together with the double click below they
    // must leave no QLineEdit editor and the text unchanged.
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClicks(&Grid, QStringLiteral("x"));
    RealDoubleClick(Grid.viewport(), RowPoint(Grid, 1));
    QVERIFY(Grid.viewport()->findChildren<QLineEdit *>().isEmpty());
    QCOMPARE(Grid.item(1, 1)->text(), QStringLiteral("Beta"));
    QVERIFY(!Grid.item(1, 1)->flags().testFlag(Qt::ItemIsEditable));

    // Dragging a column border or a heading changes neither widths nor order.
    const int Border = Header->sectionViewportPosition(2) - 1;
    const int Width1 = Grid.columnWidth(1);
    QTest::mousePress(Header->viewport(), Qt::LeftButton, {}, QPoint(Border, 5));
    QTest::mouseMove(Header->viewport(), QPoint(Border + 40, 5));
    QTest::mouseRelease(Header->viewport(), Qt::LeftButton, {}, QPoint(Border + 40, 5));
    QCOMPARE(Grid.columnWidth(1), Width1);
    // Dragging heading 1 onto heading 4 would move the section if sections were movable; visual
    // index 1 shows it stayed put.
    QTest::mousePress(Header->viewport(), Qt::LeftButton, {}, SectionPoint(Grid, 1));
    QTest::mouseMove(Header->viewport(), SectionPoint(Grid, 4));
    QTest::mouseRelease(Header->viewport(), Qt::LeftButton, {}, SectionPoint(Grid, 4));
    QCOMPARE(Header->visualIndex(1), 1);

    // Scroll bars appear only when the cells do not fit. The widths take no
    // account of a vertical bar, so with one the columns overflow sideways.
    Grid.resize(1126, 300);
    // Retried because the new size reaches the column widths only after the resize event is
    // processed. 225 is 1126 times 200 per thousand, truncated.
    QTRY_COMPARE(Grid.columnWidth(1), 225);
    QTRY_VERIFY(!Grid.horizontalScrollBar()->isVisible());
    QVERIFY(!Grid.verticalScrollBar()->isVisible());
    // With these 40 rows added to the 2 already present, the rows exceed the 300-pixel height and
    // force a vertical bar. The bar takes viewport width, but the columns keep their widths, so a
    // horizontal bar follows.
    for (int Device = 0; Device < 40; ++Device)
        Grid.AddDevice(MakeDevice("More"));
    QTRY_VERIFY(Grid.verticalScrollBar()->isVisible());
    QTRY_VERIFY(Grid.horizontalScrollBar()->isVisible());
}

// The number column holds the arrival count as text. Clear resets it, so the first device of the
// next scan is 1 again.
void TestSearchGrid::numbering()
{
    TSearchGrid Grid;
    QStringList Expected;
    for (int Device = 1; Device <= 12; ++Device) {
        Grid.AddDevice(MakeDevice("Unit " + QByteArray::number(Device)));
        Expected.append(QString::number(Device));
    }
    QCOMPARE(Grid.rowCount(), 12);
    QCOMPARE(ColumnTexts(Grid, 0), Expected);

    Grid.Clear();
    QCOMPARE(Grid.rowCount(), 0);
    Grid.AddDevice(MakeDevice("First"));
    Grid.AddDevice(MakeDevice("Second"));
    QCOMPARE(ColumnTexts(Grid, 0), Texts({"1", "2"}));
    // The export holds the number as bytes in column 0, just as shown on screen.
    QCOMPARE(Grid.DeviceRows().at(1).at(0), QByteArray("2"));
}

// The displayed model is the core's (tested there); the grid shows it in
// the last column and keeps it for the export.
void TestSearchGrid::displayedModel_data()
{
    QTest::addColumn<QByteArray>("Model");
    QTest::addColumn<QByteArray>("Shown");

    // Known model bytes are replaced by a display name; any other model, as in the "other" row,
    // passes through unchanged.
    QTest::newRow("KLOD") << QByteArray("KLOD") << QByteArray("ZEV+");
    QTest::newRow("VELKAN-720") << QByteArray("VELKAN-720") << QByteArray("ZEV");
    QTest::newRow("other") << QByteArray("MX-9") << QByteArray("MX-9");
    // Six bytes: KLOD, a zero byte, then x. The expected display is the plain KLOD, not the name
    // that KLOD alone maps to.
    QTest::newRow("zero after KLOD") << QByteArray("KLOD\0x", 6) << QByteArray("KLOD");
}

void TestSearchGrid::displayedModel()
{
    QFETCH(QByteArray, Model);
    QFETCH(QByteArray, Shown);

    TSearchGrid Grid;
    Grid.AddDevice(MakeDevice("Unit", "10.0.0.2", Model));
    QCOMPARE(Grid.item(0, 6)->text(), QString::fromUtf8(Shown));
    // The export row carries the displayed model, not the raw bytes.
    QCOMPARE(Grid.DeviceRows().at(0).at(6), Shown);
}

void TestSearchGrid::cellBytes_data()
{
    QTest::addColumn<int>("Column");
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<QByteArray>("Kept");

    QTest::newRow("plain") << 1 << QByteArray("Boiler room") << QStringLiteral("Boiler room")
                           << QByteArray("Boiler room");
    // Everything from the first zero byte on is dropped, both on screen and in the export.
    QTest::newRow("zero byte ends the name")
        << 1 << QByteArray("Ab\0cd", 5) << QStringLiteral("Ab") << QByteArray("Ab");
    // A leading zero byte leaves an empty cell and an empty exported field.
    QTest::newRow("zero byte first") << 1 << QByteArray("\0cd", 3) << QString() << QByteArray();
    QTest::newRow("zero byte in MAC")
        << 2 << QByteArray("00:1A\0:2B", 9) << QStringLiteral("00:1A") << QByteArray("00:1A");
    QTest::newRow("utf-8 shown decoded")
        << 1 << QByteArray("Caf\xc3\xa9") << QString::fromUtf8("Caf\xc3\xa9") << QByteArray("Caf\xc3\xa9");
    // Not valid UTF-8: shown as best it can be, kept exactly.
    QTest::newRow("invalid utf-8 kept") << 1
                                        << QByteArray("A\xff\xfe"
                                                      "B")
                                        << QString::fromUtf8("A\xff\xfe"
                                                             "B")
                                        << QByteArray("A\xff\xfe"
                                                      "B");
    // Quotes and commas stay verbatim in DeviceRows, with no CSV quoting added at this level.
    QTest::newRow("quote and comma") << 1 << QByteArray("A\"B,C") << QStringLiteral("A\"B,C")
                                     << QByteArray("A\"B,C");
    QTest::newRow("gateway") << 5 << QByteArray("10.1.1.254") << QStringLiteral("10.1.1.254")
                             << QByteArray("10.1.1.254");
}

void TestSearchGrid::cellBytes()
{
    QFETCH(int, Column);
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Shown);
    QFETCH(QByteArray, Kept);

    TDevice Device = MakeDevice("Unit");
    // Indexed by grid column. Column 0 is the generated number, not a device field, so its slot is
    // null; the data rows only use columns 1, 2 and 5.
    QByteArray *Fields[] = {nullptr, &Device.Name, &Device.MAC, &Device.IP, &Device.Mask, &Device.Gateway};
    *Fields[Column] = Bytes;

    TSearchGrid Grid;
    Grid.AddDevice(Device);
    QCOMPARE(Grid.item(0, Column)->text(), Shown);
    QCOMPARE(Grid.DeviceRows().at(0).at(Column), Kept);
}

void TestSearchGrid::emptyDevice()
{
    TSearchGrid Grid;
    Grid.AddDevice(MakeDevice("Unit"));
    // A default TDevice still gets a row, numbered 2 here, with every other cell empty.
    Grid.AddDevice(TDevice());
    QCOMPARE(Grid.rowCount(), 2);
    const QList<QByteArray> Expected{"2", "", "", "", "", "", ""};
    QCOMPARE(Grid.DeviceRows().at(1), Expected);
    for (int Column = 1; Column < 7; ++Column)
        QVERIFY(Grid.item(1, Column)->text().isEmpty());
}

void TestSearchGrid::deviceIsCopied()
{
    TSearchGrid Grid;
    TDevice Device = MakeDevice("Before", "10.0.0.5", "KLOD");
    Grid.AddDevice(Device);
    // Reassigning the local record after AddDevice must not touch the stored row, which still
    // holds the first record.
    Device = MakeDevice("After", "10.0.0.6", "VELKAN-720");
    const QList<QByteArray> Expected{
        "1", "Before", "00:1A:2B:3C:4D:5E", "10.0.0.5", "255.255.255.0", "192.168.1.1", "ZEV+"};
    QCOMPARE(Grid.DeviceRows().at(0), Expected);
}

void TestSearchGrid::columnWidths_data()
{
    QTest::addColumn<int>("W");
    QTest::addColumn<TWidths>("Expected");

    // Each expected width is W times 79, 200, 150, 150, 150, 150 and 120 per thousand, truncated.
    // For 1126: 88.954 gives 88, 225.2 gives 225, 168.9 gives 168 and 135.12 gives 135.
    QTest::newRow("1126") << 1126 << TWidths{88, 225, 168, 168, 168, 168, 135};
    QTest::newRow("1128") << 1128 << TWidths{89, 225, 169, 169, 169, 169, 135};
    QTest::newRow("1000") << 1000 << TWidths{79, 200, 150, 150, 150, 150, 120};
    // At width 12 the truncation leaves 0.948, 2.4, 1.8 and 1.44, giving 0, 2, 1 and 1.
    QTest::newRow("12") << 12 << TWidths{0, 2, 1, 1, 1, 1, 1};
    QTest::newRow("0") << 0 << TWidths{0, 0, 0, 0, 0, 0, 0};
}

void TestSearchGrid::columnWidths()
{
    QFETCH(int, W);
    QFETCH(TWidths, Expected);
    QCOMPARE(SearchGridColumnWidths(W), Expected);

    // The number column's floating-point share equals the exact integer one
    // over the whole range of window widths.
    if (W == 0) {
        // Run once, on the zero row. It compares the number column against exact integer
        // arithmetic for every width up to 20000, so floating-point rounding can never move it by
        // a pixel.
        for (int Width = 0; Width <= 20000; ++Width)
            QCOMPARE(SearchGridColumnWidths(Width)[0], 79 * Width / 1000);
    }
}

void TestSearchGrid::columnWidthsFollowOuterWidth_data()
{
    // Reuses the same widths, now checked on a live widget instead of on the pure function.
    columnWidths_data();
}

void TestSearchGrid::columnWidthsFollowOuterWidth()
{
    QFETCH(int, W);
    QFETCH(TWidths, Expected);

    // Inside a host, as in the window, so that any width can be given.
    QWidget Host;
    Host.resize(1300, 400);
    // Owned by Host and destroyed with it. Shown at 640 first so that the width under test arrives
    // as a resize of an exposed widget.
    auto *Grid = new TSearchGrid(&Host);
    Grid->setGeometry(10, 10, 640, 300);
    Host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Host));
    Grid->setGeometry(10, 10, W, 300);
    QCOMPARE(Grid->width(), W);
    // The frame is non-zero, so matching the table proves that the widths follow the outer width W
    // and not the narrower viewport.
    QVERIFY(Grid->frameWidth() > 0);
    for (int Column = 0; Column < 7; ++Column)
        QCOMPARE(Grid->columnWidth(Column), Expected[static_cast<size_t>(Column)]);
}

void TestSearchGrid::sorting_data()
{
    QTest::addColumn<QList<QByteArray>>("Names");
    QTest::addColumn<QList<QByteArray>>("IPs");
    // Empty: every device has the same MAC.
    QTest::addColumn<QList<QByteArray>>("MACs");
    QTest::addColumn<QList<int>>("Clicks");
    QTest::addColumn<QStringList>("Numbers");
    QTest::addColumn<int>("SortColumn");
    QTest::addColumn<bool>("Descending");

    const QList<QByteArray> Names{"delta", "Alpha", "charlie", "Bravo"};
    const QList<QByteArray> SameIPs(4, "10.0.0.1");
    const QList<QByteArray> NoMACs;
    // Ascending by name ignoring case: Alpha (2), Bravo (4), charlie (3), delta (1).
    QTest::newRow("name ascending") << Names << SameIPs << NoMACs << QList<int>{1}
                                    << Texts({"2", "4", "3", "1"}) << 1 << false;
    // A second click on the same heading reverses the order, and a third click restores ascending.
    QTest::newRow("name descending") << Names << SameIPs << NoMACs << QList<int>{1, 1}
                                     << Texts({"1", "3", "4", "2"}) << 1 << true;
    QTest::newRow("name ascending again")
        << Names << SameIPs << NoMACs << QList<int>{1, 1, 1} << Texts({"2", "4", "3", "1"}) << 1 << false;
    // Equal but for case: the arrival order stays.
    QTest::newRow("case ignored") << QList<QByteArray>{"b", "A", "a", "B"} << SameIPs << NoMACs
                                  << QList<int>{1} << Texts({"2", "3", "1", "4"}) << 1 << false;
    // Digit runs compare as numbers: pump 1, Pump 9, Pump 10, Pump 100, which is 3, 2, 1, 4.
    QTest::newRow("numbers in names")
        << QList<QByteArray>{"Pump 10", "Pump 9", "pump 1", "Pump 100"} << SameIPs << NoMACs << QList<int>{1}
        << Texts({"3", "2", "1", "4"}) << 1 << false;
    // Locale collation places the second name after apple and before Eve, instead of after Zeta by
    // byte value.
    QTest::newRow("accents by locale")
        << QList<QByteArray>{"Zeta", "\xc3\x89mile", "Eve", "apple"} << SameIPs << NoMACs << QList<int>{1}
        << Texts({"4", "2", "3", "1"}) << 1 << false;

    const QList<QByteArray> IPs{"192.168.1.10", "192.168.1.9", "10.0.0.200", "192.168.1.100"};
    const QList<QByteArray> SameNames(4, "Unit");
    QTest::newRow("address ascending")
        << SameNames << IPs << NoMACs << QList<int>{3} << Texts({"3", "2", "1", "4"}) << 3 << false;
    QTest::newRow("address descending")
        << SameNames << IPs << NoMACs << QList<int>{3, 3} << Texts({"4", "1", "2", "3"}) << 3 << true;
    // After two clicks on the name column, a click on a different column sorts that column
    // ascending regardless of the earlier direction.
    QTest::newRow("new column starts ascending")
        << QList<QByteArray>{"b", "c", "a", "d"} << IPs << NoMACs << QList<int>{1, 1, 3}
        << Texts({"3", "2", "1", "4"}) << 3 << false;

    // Hex pairs in hex order, case ignored, not runs of decimal digits.
    const QList<QByteArray> MACs{"00:10", "0A:00", "00:1A", "09:FF", "00:0a", "00:A0", "1A:00", "00:09"};
    const QList<QByteArray> EightNames(8, "Unit");
    const QList<QByteArray> EightIPs(8, "10.0.0.1");
    QTest::newRow("MAC ascending") << EightNames << EightIPs << MACs << QList<int>{2}
                                   << Texts({"8", "5", "1", "3", "6", "4", "2", "7"}) << 2 << false;
    QTest::newRow("MAC descending") << EightNames << EightIPs << MACs << QList<int>{2, 2}
                                    << Texts({"7", "2", "4", "6", "3", "1", "5", "8"}) << 2 << true;

    QList<QByteArray> Twelve;
    QStringList Up, Down;
    for (int Row = 1; Row <= 12; ++Row) {
        Twelve.append("Unit");
        Up.append(QString::number(Row));
        Down.prepend(QString::number(Row));
    }
    // The number column sorts numerically, so 10, 11 and 12 follow 9; with identical names and
    // addresses only the numbers decide.
    QTest::newRow("numbers ascending")
        << Twelve << QList<QByteArray>(12, "10.0.0.1") << NoMACs << QList<int>{0} << Up << 0 << false;
    QTest::newRow("numbers descending")
        << Twelve << QList<QByteArray>(12, "10.0.0.1") << NoMACs << QList<int>{0, 0} << Down << 0 << true;
    QTest::newRow("numbers back to ascending")
        << Twelve << QList<QByteArray>(12, "10.0.0.1") << NoMACs << QList<int>{0, 0, 0} << Up << 0 << false;
}

void TestSearchGrid::sorting()
{
    QFETCH(QList<QByteArray>, Names);
    QFETCH(QList<QByteArray>, IPs);
    QFETCH(QList<QByteArray>, MACs);
    QFETCH(QList<int>, Clicks);
    QFETCH(QStringList, Numbers);
    QFETCH(int, SortColumn);
    QFETCH(bool, Descending);

    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 500}));
    // MACs are overridden only when the data row supplies them; otherwise every device keeps
    // MakeDevice's single default MAC.
    for (qsizetype Row = 0; Row < Names.size(); ++Row) {
        TDevice Device = MakeDevice(Names[Row], IPs[Row]);
        if (!MACs.isEmpty())
            Device.MAC = MACs[Row];
        Grid.AddDevice(Device);
    }
    // Snapshot in arrival order, where row i holds the device numbered i + 1.
    const QList<QList<QByteArray>> Before = Grid.DeviceRows();

    for (int Column : Clicks)
        ClickHeading(Grid, Column);

    QCOMPARE(ColumnTexts(Grid, 0), Numbers);
    QCOMPARE(Grid.SortColumn(), SortColumn);
    QCOMPARE(Grid.SortDirection(), Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Rows move whole, number included, and the export sees the screen's order.
    const QList<QList<QByteArray>> After = Grid.DeviceRows();
    for (qsizetype Row = 0; Row < After.size(); ++Row) {
        // Each sorted row equals the arrival row its number points to. For example, a row showing
        // "4" must equal Before[3].
        QCOMPARE(After[Row], Before[Numbers[Row].toInt() - 1]);
        for (int Column = 0; Column < 7; ++Column)
            QCOMPARE(Grid.item(static_cast<int>(Row), Column)->text().toUtf8(), After[Row][Column]);
    }
}

// Sorting is applied once per click. Devices added afterwards are appended at the bottom unsorted,
// keeping their arrival numbers 4 and 5.
void TestSearchGrid::rowsAddedAfterSortGoToBottom()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));
    Grid.AddDevice(MakeDevice("Mike"));
    Grid.AddDevice(MakeDevice("Kilo"));
    Grid.AddDevice(MakeDevice("Lima"));
    ClickHeading(Grid, 1);
    QCOMPARE(ColumnTexts(Grid, 1), Texts({"Kilo", "Lima", "Mike"}));

    Grid.AddDevice(MakeDevice("Alpha"));
    Grid.AddDevice(MakeDevice("Zulu"));
    QCOMPARE(ColumnTexts(Grid, 1), Texts({"Kilo", "Lima", "Mike", "Alpha", "Zulu"}));
    QCOMPARE(ColumnTexts(Grid, 0), Texts({"2", "3", "1", "4", "5"}));
}

void TestSearchGrid::sortStateOnEmptyGridAndAcrossClear()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));
    // Before any click there is no sort column (-1) and the direction reads ascending.
    QCOMPARE(Grid.SortColumn(), -1);
    QCOMPARE(Grid.SortDirection(), Qt::AscendingOrder);

    // A click on an empty grid shows nothing but still counts.
    ClickHeading(Grid, 1);
    QCOMPARE(Grid.rowCount(), 0);
    QCOMPARE(Grid.SortColumn(), 1);
    QCOMPARE(Grid.SortDirection(), Qt::AscendingOrder);

    Grid.AddDevice(MakeDevice("Alpha"));
    Grid.AddDevice(MakeDevice("Charlie"));
    Grid.AddDevice(MakeDevice("Bravo"));
    ClickHeading(Grid, 1);
    QCOMPARE(Grid.SortDirection(), Qt::DescendingOrder);
    QCOMPARE(ColumnTexts(Grid, 1), Texts({"Charlie", "Bravo", "Alpha"}));

    // A new scan empties the grid but the next click on that column flips again.
    Grid.Clear();
    QCOMPARE(Grid.SortColumn(), 1);
    QCOMPARE(Grid.SortDirection(), Qt::DescendingOrder);
    Grid.AddDevice(MakeDevice("Charlie"));
    Grid.AddDevice(MakeDevice("Alpha"));
    Grid.AddDevice(MakeDevice("Bravo"));
    // The remembered sort does not reorder new rows; they stay in arrival order until the next
    // click.
    QCOMPARE(ColumnTexts(Grid, 1), Texts({"Charlie", "Alpha", "Bravo"}));
    ClickHeading(Grid, 1);
    QCOMPARE(Grid.SortDirection(), Qt::AscendingOrder);
    QCOMPARE(ColumnTexts(Grid, 1), Texts({"Alpha", "Bravo", "Charlie"}));
}

void TestSearchGrid::headingGestures_data()
{
    QTest::addColumn<QString>("Gesture");
    QTest::addColumn<int>("SortColumn");
    QTest::addColumn<QStringList>("Names");

    const QStringList Unsorted = Texts({"Charlie", "Alpha", "Bravo"});
    QTest::newRow("click") << QStringLiteral("click") << 1 << Texts({"Alpha", "Bravo", "Charlie"});
    // Pressing on heading 1 and releasing over heading 2 must not sort either column.
    QTest::newRow("released over another column") << QStringLiteral("drag") << -1 << Unsorted;
    QTest::newRow("right click") << QStringLiteral("right") << -1 << Unsorted;
    QTest::newRow("middle click") << QStringLiteral("middle") << -1 << Unsorted;
    // The second press of a double click does not sort again.
    QTest::newRow("double click sorts once")
        << QStringLiteral("double") << 1 << Texts({"Alpha", "Bravo", "Charlie"});
}

// Devices arrive as Charlie, Alpha, Bravo, so any sort by name is visible in column 1.
void TestSearchGrid::headingGestures()
{
    QFETCH(QString, Gesture);
    QFETCH(int, SortColumn);
    QFETCH(QStringList, Names);

    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));
    Grid.AddDevice(MakeDevice("Charlie"));
    Grid.AddDevice(MakeDevice("Alpha"));
    Grid.AddDevice(MakeDevice("Bravo"));
    QSignalSpy DblClicks(&Grid, &TSearchGrid::DblClick);

    QWidget *Header = Grid.horizontalHeader()->viewport();
    if (Gesture == u"click") {
        ClickHeading(Grid, 1);
    } else if (Gesture == u"drag") {
        QTest::mousePress(Header, Qt::LeftButton, {}, SectionPoint(Grid, 1));
        QTest::mouseMove(Header, SectionPoint(Grid, 2));
        QTest::mouseRelease(Header, Qt::LeftButton, {}, SectionPoint(Grid, 2));
    } else if (Gesture == u"right") {
        QTest::mouseClick(Header, Qt::RightButton, {}, SectionPoint(Grid, 1));
    } else if (Gesture == u"middle") {
        QTest::mouseClick(Header, Qt::MiddleButton, {}, SectionPoint(Grid, 1));
    } else if (Gesture == u"double") {
        RealDoubleClick(Header, SectionPoint(Grid, 1));
        // A double click on a heading also emits DblClick, once, alongside the single sort from
        // its first press.
        QCOMPARE(DblClicks.count(), 1);
    }

    QCOMPARE(Grid.SortColumn(), SortColumn);
    QCOMPARE(Grid.SortDirection(), Qt::AscendingOrder);
    QCOMPARE(ColumnTexts(Grid, 1), Names);
}

void TestSearchGrid::currentRow()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));

    // An empty grid has no current row, and CurrentIPAddress is then empty.
    QCOMPARE(Grid.currentRow(), -1);
    QVERIFY(Grid.CurrentIPAddress().isEmpty());

    Grid.AddDevice(MakeDevice("First", "10.0.0.11"));
    // The first device to arrive becomes current and selected without any click.
    QCOMPARE(Grid.currentRow(), 0);
    QCOMPARE(SelectedRows(Grid), QList<int>{0});
    QCOMPARE(Grid.CurrentIPAddress(), QStringLiteral("10.0.0.11"));

    Grid.AddDevice(MakeDevice("Second", "10.0.0.12"));
    Grid.AddDevice(MakeDevice("Third", "10.0.0.13"));
    // Later devices leave the current row where it is.
    QCOMPARE(Grid.currentRow(), 0);
    QCOMPARE(SelectedRows(Grid), QList<int>{0});

    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 2));
    QCOMPARE(Grid.currentRow(), 2);
    QCOMPARE(SelectedRows(Grid), QList<int>{2});
    QCOMPARE(Grid.CurrentIPAddress(), QStringLiteral("10.0.0.13"));
    // A device arriving after a click does not move the user's choice.
    Grid.AddDevice(MakeDevice("Fourth", "10.0.0.14"));
    QCOMPARE(Grid.currentRow(), 2);

    // A new scan: no current row until its first device arrives.
    Grid.Clear();
    QCOMPARE(Grid.currentRow(), -1);
    QVERIFY(SelectedRows(Grid).isEmpty());
    QVERIFY(Grid.CurrentIPAddress().isEmpty());
    Grid.AddDevice(MakeDevice("Again", "10.0.0.21"));
    QCOMPARE(Grid.currentRow(), 0);
    QCOMPARE(SelectedRows(Grid), QList<int>{0});
    QCOMPARE(Grid.CurrentIPAddress(), QStringLiteral("10.0.0.21"));
}

void TestSearchGrid::currentRowKeepsIndexAfterSort()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));
    Grid.AddDevice(MakeDevice("Delta", "10.0.0.4"));
    Grid.AddDevice(MakeDevice("Alpha", "10.0.0.1"));
    Grid.AddDevice(MakeDevice("Charlie", "10.0.0.3"));
    Grid.AddDevice(MakeDevice("Bravo", "10.0.0.2"));
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 1));
    QCOMPARE(Grid.CurrentIPAddress(), QStringLiteral("10.0.0.1"));

    ClickHeading(Grid, 1);
    QCOMPARE(Grid.currentRow(), 1);
    QCOMPARE(SelectedRows(Grid), QList<int>{1});
    QCOMPARE(Grid.CurrentIPAddress(), QStringLiteral("10.0.0.2"));
}

void TestSearchGrid::rangeSelection()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));
    for (int Device = 0; Device < 6; ++Device)
        Grid.AddDevice(MakeDevice("Unit"));

    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 1));
    // Shift extends from the current row, so the selection is the contiguous block 1 to 3.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(Grid, 3));
    QCOMPARE(SelectedRows(Grid), QList<int>({1, 2, 3}));

    // Dragging a plain press from row 4 to row 5 replaces the earlier block with rows 4 and 5.
    QTest::mousePress(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 4));
    QTest::mouseMove(Grid.viewport(), RowPoint(Grid, 5));
    QTest::mouseRelease(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 5));
    QCOMPARE(SelectedRows(Grid), QList<int>({4, 5}));
}

void TestSearchGrid::otherButtonsKeepCurrentRow_data()
{
    QTest::addColumn<int>("Button");
    QTest::addColumn<bool>("Below");

    QTest::newRow("right on a row") << int(Qt::RightButton) << false;
    QTest::newRow("right below the rows") << int(Qt::RightButton) << true;
    QTest::newRow("middle on a row") << int(Qt::MiddleButton) << false;
    // A left press in empty space below the rows, even dragged onto row 0, must not change the
    // selection.
    QTest::newRow("left below the rows") << int(Qt::LeftButton) << true;
}

void TestSearchGrid::otherButtonsKeepCurrentRow()
{
    QFETCH(int, Button);
    QFETCH(bool, Below);

    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));
    for (int Device = 0; Device < 4; ++Device)
        Grid.AddDevice(MakeDevice("Unit", "10.0.0." + QByteArray::number(Device + 1)));
    // Leaves rows 1 and 2 selected with row 2 current, which holds the device 10.0.0.3.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 1));
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(Grid, 2));

    const QPoint Target = Below ? BelowRows(Grid) : RowPoint(Grid, 3);
    QTest::mouseClick(Grid.viewport(), static_cast<Qt::MouseButton>(Button), {}, Target);
    // After the click comes a press dragged onto row 0, to show that neither the click nor a drag
    // from that button selects anything.
    QTest::mousePress(Grid.viewport(), static_cast<Qt::MouseButton>(Button), {}, Target);
    QTest::mouseMove(Grid.viewport(), RowPoint(Grid, 0));
    QTest::mouseRelease(Grid.viewport(), static_cast<Qt::MouseButton>(Button), {}, RowPoint(Grid, 0));

    QCOMPARE(Grid.currentRow(), 2);
    QCOMPARE(SelectedRows(Grid), QList<int>({1, 2}));
    QCOMPARE(Grid.CurrentIPAddress(), QStringLiteral("10.0.0.3"));
}

void TestSearchGrid::rightClickOpensContextMenu_data()
{
    QTest::addColumn<QString>("Where");

    QTest::newRow("on a row") << QStringLiteral("row");
    QTest::newRow("below the rows") << QStringLiteral("below");
    QTest::newRow("on a heading") << QStringLiteral("heading");
}

void TestSearchGrid::rightClickOpensContextMenu()
{
    QFETCH(QString, Where);

    // Through the window system, as a user's click arrives: the menu request
    // comes, at the clicked point, and the current row and order stay.
    TSearchGrid Grid;
    // Without the custom policy, customContextMenuRequested would not be emitted.
    Grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QVERIFY(Shown(Grid, {1000, 400}));
    Grid.AddDevice(MakeDevice("Charlie"));
    Grid.AddDevice(MakeDevice("Alpha"));
    Grid.AddDevice(MakeDevice("Bravo"));
    QSignalSpy Requests(&Grid, &QWidget::customContextMenuRequested);

    QPoint Target;
    if (Where == u"row")
        Target = Grid.viewport()->mapTo(&Grid, RowPoint(Grid, 2));
    else if (Where == u"below")
        Target = Grid.viewport()->mapTo(&Grid, BelowRows(Grid));
    else
        Target = Grid.horizontalHeader()->viewport()->mapTo(&Grid, SectionPoint(Grid, 1));
    // Sending the click to the window handle routes it through the window system path, which also
    // produces the context-menu event, unlike a QTest click on the widget.
    QTest::mouseClick(Grid.windowHandle(), Qt::RightButton, {}, Target);

    QTRY_COMPARE(Requests.count(), 1);
    // The window places its menu at the request's point, taken in the cell
    // area's coordinates.
    const QPoint Requested = Requests.first().first().toPoint();
    // The reported point is in viewport coordinates even when the heading was clicked, so mapping
    // it from the viewport must land on the clicked point.
    QCOMPARE(Grid.viewport()->mapTo(&Grid, Requested), Target);
    // Row 0 stays current from its automatic selection on arrival, and the right click on a
    // heading does not sort.
    QCOMPARE(Grid.currentRow(), 0);
    QCOMPARE(SelectedRows(Grid), QList<int>{0});
    QCOMPARE(ColumnTexts(Grid, 1), Texts({"Charlie", "Alpha", "Bravo"}));
}

void TestSearchGrid::doubleClick_data()
{
    QTest::addColumn<QString>("Where");
    QTest::addColumn<QString>("IP");

    QTest::newRow("on a row") << QStringLiteral("row") << QStringLiteral("10.0.0.3");
    // Below the rows nothing changes, so Alpha stays current, yet DblClick is still emitted.
    QTest::newRow("below the rows") << QStringLiteral("below") << QStringLiteral("10.0.0.2");
    // The first click sorts by name, once; the current row keeps its index
    // and so holds Bravo afterwards.
    QTest::newRow("on a heading") << QStringLiteral("heading") << QStringLiteral("10.0.0.3");
}

void TestSearchGrid::doubleClick()
{
    QFETCH(QString, Where);
    QFETCH(QString, IP);

    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 400}));
    Grid.AddDevice(MakeDevice("Charlie", "10.0.0.1"));
    Grid.AddDevice(MakeDevice("Alpha", "10.0.0.2"));
    Grid.AddDevice(MakeDevice("Bravo", "10.0.0.3"));
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 1));
    QSignalSpy DblClicks(&Grid, &TSearchGrid::DblClick);

    if (Where == u"row")
        RealDoubleClick(Grid.viewport(), RowPoint(Grid, 2));
    else if (Where == u"below")
        RealDoubleClick(Grid.viewport(), BelowRows(Grid));
    else
        RealDoubleClick(Grid.horizontalHeader()->viewport(), SectionPoint(Grid, 1));

    QCOMPARE(DblClicks.count(), 1);
    QCOMPARE(Grid.CurrentIPAddress(), IP);
    // No editor is opened by a double click anywhere.
    QVERIFY(Grid.viewport()->findChildren<QLineEdit *>().isEmpty());
}

void TestSearchGrid::painting()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 300}));

    const QColor Midlight = Grid.horizontalHeader()->palette().color(QPalette::Midlight);
    const QColor Grey = LclColor(4473924);
    const QColor Orange = LclColor(2989050);
    const QColor White(255, 255, 255);
    // These comparisons tie the two LclColor values to plain RGB triples, so the pixel checks
    // below can be read directly.
    QCOMPARE(Orange, QColor(250, 155, 45));
    QCOMPARE(Grey, QColor(68, 68, 68));

    // The heading row of an empty grid.
    QImage Shot = Grid.grab().toImage();
    // Shrunk inside the section so the sampled pixels avoid the section borders.
    QRect Heading = HeadingRect(Grid, 1).adjusted(1, 1, -2, -2);
    QCOMPARE(Shot.pixel(Heading.bottomRight()), Midlight.rgb());
    // Ink may differ from the expected grey by up to 12 in any channel. The message prints the
    // colour actually found.
    QVERIFY2(Distance(InkColor(Shot, Heading, Midlight), Grey) <= 12,
             qPrintable(InkColor(Shot, Heading, Midlight).name()));

    Grid.AddDevice(MakeDevice("MMM", "10.0.0.1"));
    Grid.AddDevice(MakeDevice("MMM", "10.0.0.2"));
    Grid.AddDevice(MakeDevice("MMM", "10.0.0.3"));
    // Ends with only row 0 selected, painted orange, while rows 1 and 2 stay white.
    Grid.selectAll();
    Grid.clearSelection();
    Grid.selectRow(0);
    // Painting resumes a moment after rows were added.
    QTRY_VERIFY(Grid.updatesEnabled());
    Shot = Grid.grab().toImage();

    struct TCase
    {
        int Row;
        QColor Background;
        QColor Text;
    };
    // Selected row: white text on orange. Unselected row: grey text on white.
    for (const TCase &Case : {TCase{0, Orange, White}, TCase{1, White, Grey}}) {
        const QRect Cell = CellRect(Grid, Case.Row, 1);
        // Drops the cell's right and bottom pixel lines before sampling the background and ink.
        const QRect Inside = Cell.adjusted(0, 0, -1, -1);
        QCOMPARE(Shot.pixel(Inside.topLeft()), Case.Background.rgb());
        QCOMPARE(Shot.pixel(Inside.bottomRight()), Case.Background.rgb());
        const QColor Ink = InkColor(Shot, Inside, Case.Background);
        QVERIFY2(Distance(Ink, Case.Text) <= 12, qPrintable(Ink.name()));

        // The text starts two pixels in from the cell's top-left corner.
        const QFontMetrics Metrics(Grid.font());
        const QPoint Origin = InkOrigin(Shot, Inside, Case.Background);
        QVERIFY2(Origin.x() >= Cell.left() + 2 && Origin.x() <= Cell.left() + 4,
                 qPrintable(QString::number(Origin.x() - Cell.left())));
        // The text is all capitals, so its highest ink is the top of the capital letters: the cell
        // top, plus the 2-pixel inset, plus the ascent, minus the cap height.
        const int CapTop = Cell.top() + 2 + Metrics.ascent() - Metrics.capHeight();
        QVERIFY2(std::abs(Origin.y() - CapTop) <= 2, qPrintable(QString::number(Origin.y() - Cell.top())));
    }

    // Selecting every row does not colour the heading row.
    Grid.selectAll();
    // Painting resumes a moment after rows were added.
    QTRY_VERIFY(Grid.updatesEnabled());
    Shot = Grid.grab().toImage();
    Heading = HeadingRect(Grid, 3).adjusted(1, 1, -2, -2);
    QCOMPARE(Shot.pixel(Heading.bottomRight()), Midlight.rgb());
    QVERIFY(Distance(InkColor(Shot, Heading, Midlight), Grey) <= 12);
    // A cell of row 2 in column 3 turns orange, while the heading above it stays Midlight.
    QCOMPARE(Shot.pixel(CellRect(Grid, 2, 3).bottomRight() - QPoint(1, 1)), Orange.rgb());
}

void TestSearchGrid::noSortArrow()
{
    TSearchGrid Grid;
    QVERIFY(Shown(Grid, {1000, 300}));
    Grid.AddDevice(MakeDevice("A", "10.0.0.1", "KLOD"));
    Grid.AddDevice(MakeDevice("B", "10.0.0.2", "MX-9"));
    const QColor Midlight = Grid.horizontalHeader()->palette().color(QPalette::Midlight);

    for (int Click = 0; Click < 2; ++Click) {
        // Two clicks, one ascending and one descending; neither direction may draw an arrow in the
        // Model heading.
        ClickHeading(Grid, 6);
        // Painting resumes a moment after rows were added.
        QTRY_VERIFY(Grid.updatesEnabled());
        const QImage Shot = Grid.grab().toImage();
        // Right of the short heading text the section is plain.
        const QRect Section = HeadingRect(Grid, 6);
        // Scans from the section's centre to just short of its right edge, the half where a sort
        // indicator would be drawn, excluding the border lines.
        for (int Y = Section.top() + 1; Y < Section.bottom() - 1; ++Y)
            for (int X = Section.center().x(); X < Section.right() - 1; ++X)
                QCOMPARE(Shot.pixel(X, Y), Midlight.rgb());
    }
}

// Thousands of devices can answer one probe; repainting the table after each
// row made them take seconds to show.
void TestSearchGrid::repaintsWhileRowsPourIn()
{
    // Counts paint events reaching the viewport and lets every event pass on.
    struct TPaintCounter : QObject
    {
        int Paints = 0;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            Paints += Event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } Counter;

    // Inside a window, as in the program.
    QWidget Window;
    Window.resize(800, 600);
    // Owned by Window, as the grid is in the program.
    auto *GridInWindow = new TSearchGrid(&Window);
    TSearchGrid &Grid = *GridInWindow;
    Grid.resize(800, 600);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    // Installed only after the window is exposed, so the initial paints are not counted.
    Grid.viewport()->installEventFilter(&Counter);

    constexpr int Rows = 200;
    for (int Row = 0; Row < Rows; ++Row) {
        Grid.AddDevice(MakeDevice("Device " + QByteArray::number(Row)));
        // Processing events after each row gives the grid every chance to repaint; fewer than 100
        // paints for 200 rows shows that it holds painting back.
        QCoreApplication::processEvents();
    }
    QVERIFY2(Counter.Paints < Rows / 2, qPrintable(QString::number(Counter.Paints)));

    // Painting resumes once the rows stop coming.
    const int PaintsWhileAdding = Counter.Paints;
    QTRY_VERIFY(Grid.updatesEnabled());
    // Painting must actually happen once updates are enabled again; if repainting stopped for
    // good, only the first wait would pass.
    QTRY_VERIFY(Counter.Paints > PaintsWhileAdding);
}

// The tooltip follows the devices as they arrive: a conflict shows on the
// first row once the second device is there, stays with its row through a
// sort, and goes with the rows when the grid is emptied.
void TestSearchGrid::toolTipSaysWhyADeviceIsOutOfReach()
{
    TSearchGrid Grid;
    Grid.resize(1126, 500);
    // Two local addresses, each with prefix length 24. Devices outside both subnets are the ones
    // diagnosed.
    Grid.SetLocalAddresses(
        {{QStringLiteral("192.168.1.10"), 1, 24, {}}, {QStringLiteral("203.0.113.1"), 2, 24, {}}});
    Grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Grid));

    const TDevice Office = DeviceAt("Office", "02:5A:45:00:00:01", "192.168.1.20");
    // The second argument names the local address the device was found through. The advice names
    // the adapter that holds this address.
    Grid.AddDevice(Office, QStringLiteral("192.168.1.10"));
    TDevice Foreign = DeviceAt("Foreign", "02:5A:45:00:00:02", "198.18.7.50");
    Foreign.Gateway = "198.18.7.1";
    Grid.AddDevice(Foreign, QStringLiteral("203.0.113.1"));
    QCOMPARE(HoverRow(Grid, 0), QString());

    const QString ForeignText = QStringLiteral(
        "198.18.7.50 is in none of this computer's subnets, so the computer does not send to it directly "
        "and cannot reach it. Give this computer an address in the device's subnet, such as "
        "198.18.7.254/24 on the network adapter with 203.0.113.1, or change the device's address.");
    QCOMPARE(Grid.RowToolTip(1), ForeignText);
    QCOMPARE(HoverRow(Grid, 1), ForeignText);

    // A third device with Office's address makes both rows conflict; each tooltip names the other
    // by its number and MAC.
    Grid.AddDevice(DeviceAt("Copy", "02:5A:45:00:00:03", "192.168.1.20"), QStringLiteral("192.168.1.10"));
    const QString Conflict = HoverRow(Grid, 0);
    QVERIFY2(Conflict.contains(QStringLiteral("Device 3 (02:5A:45:00:00:03) also uses 192.168.1.20")),
             qPrintable(Conflict));
    QVERIFY(
        HoverRow(Grid, 2).contains(QStringLiteral("Device 1 (02:5A:45:00:00:01) also uses 192.168.1.20")));

    // Sorted by name: Copy, Foreign, Office.
    ClickHeading(Grid, 1);
    QCOMPARE(ColumnTexts(Grid, 1), Texts({"Copy", "Foreign", "Office"}));
    // After the sort Office sits in row 2, and its tooltip still names device 3. Foreign, now in
    // row 1, keeps its advice.
    QVERIFY(HoverRow(Grid, 2).contains(QStringLiteral("Device 3 (02:5A:45:00:00:03)")));
    QVERIFY(HoverRow(Grid, 1).contains(QStringLiteral("198.18.7.254/24")));

    // The table and its export are as without the diagnosis.
    QCOMPARE(Grid.DeviceRows().back(), DeviceListRow(1, Office));

    // A lone device with the old conflicting address has no tooltip, so conflicts from the
    // previous scan do not survive Clear.
    Grid.Clear();
    Grid.AddDevice(DeviceAt("Alone", "02:5A:45:00:00:04", "192.168.1.20"), QStringLiteral("192.168.1.10"));
    QCOMPARE(Grid.RowToolTip(0), QString());
}

void TestSearchGrid::rowWithoutDiagnosisHasNoToolTip()
{
    TSearchGrid Grid;
    Grid.resize(1126, 500);
    Grid.SetLocalAddresses({{QStringLiteral("192.168.1.10"), 1, 24, {}}});
    Grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Grid));
    // Added without a local address, yet the device outside the only subnet still gets a
    // diagnosis.
    Grid.AddDevice(DeviceAt("Foreign", "02:5A:45:00:00:02", "10.0.0.5"));
    Grid.AddDevice(DeviceAt("Office", "02:5A:45:00:00:01", "192.168.1.20"));
    Grid.AddDevice(TDevice());

    // A tooltip shown for one row goes when the mouse rests on one without.
    QVERIFY(!HoverRow(Grid, 0).isEmpty());
    // Office has no diagnosis, so resting on it must hide the tooltip left from row 0.
    HoverRow(Grid, 1);
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(Grid.RowToolTip(1), QString());
    // The empty device, with no address, has no tooltip either.
    QCOMPARE(HoverRow(Grid, 2), QString());
    QCOMPARE(Grid.RowToolTip(2), QString());
}

void TestSearchGrid::screenshot()
{
    // Not a check: it runs only when the environment variable names a file, and then writes the
    // grab there.
    const QString Path = qEnvironmentVariable("ZEV_SEARCHGRID_SHOT");
    if (Path.isEmpty())
        QSKIP("Set ZEV_SEARCHGRID_SHOT to a file name to save a picture of the grid");

    TSearchGrid Grid;
    QFont Font;
    Font.setPixelSize(16);
    Grid.setFont(Font);
    Grid.resize(1126, 500);
    Grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Grid));
    const QList<QByteArray> Names{"Boiler room",    "Pump 2",   "garage door", "Heat pump",
                                  "Attic",          "Basement", "Pump 10",     "Workshop",
                                  "\xc3\x89tage 3", "Kitchen",  "Office",      "Pump 1"};
    const QList<QByteArray> Models{"ZEV+", "KLOD", "VELKAN-720", "MX-9"};
    for (int Row = 0; Row < Names.size(); ++Row) {
        // The last octet is Row * 7 % 13 + 2. Row 0 gives 2, row 1 gives 9, row 2 gives 3; since 7
        // and 13 share no factor, the twelve rows get distinct addresses. Models cycle through the
        // four entries.
        TDevice Device = MakeDevice(Names[Row], "192.168.1." + QByteArray::number(Row * 7 % 13 + 2),
                                    Models[Row % Models.size()]);
        // The last MAC pair is 0x10 + Row in upper-case hex, from 10 for row 0 up to 1B for row
        // 11.
        Device.MAC = "00:1A:2B:3C:4D:" + QByteArray::number(0x10 + Row, 16).toUpper();
        Grid.AddDevice(Device);
    }
    // Sorted by name with a row clicked, so the picture shows the sorted order and the selection
    // colours.
    ClickHeading(Grid, 1);
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, RowPoint(Grid, 4));
    // Painting resumes a moment after rows were added.
    QTRY_VERIFY(Grid.updatesEnabled());
    QVERIFY(Grid.grab().save(Path));
}

// Creates the application object that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestSearchGrid)
#include "tst_searchgrid.moc"
