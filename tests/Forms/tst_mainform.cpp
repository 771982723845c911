/*
 * Checks the main window against its designed layout and start state: its object tree, sibling
 * order, geometry at several sizes, colours, fonts, bevels, focus, logo, icon and popup menu.
 * Before every slot, and before each data row of a data-driven slot, init calls Reset, which
 * builds a fresh window at the designed size 1212 x 861 and shows it; cleanup destroys it, so a
 * resize or a shown panel never carries over. Find and GeometryOf look widgets up by object name
 * anywhere under the window. Pixel checks go through Grab, and initTestCase demands 96 dpi at
 * ratio 1 so that every expected size is in plain pixels.
 */
#include "mainform.h"

#include "appidentity.h"
#include "device.h"
#include "image.h"
#include "lclcolor.h"
#include "panel.h"
#include "savedialog.h"
#include "searchgrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Renders the widget and its children into an image and converts it to one opaque format, so that
// pixels compared with == or pixel() do not depend on the format the backing store uses.
QImage Grab(QWidget &Widget)
{
    return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> Form;

    // Searches the whole tree under the window, not just its direct children, and returns the
    // first object of type T with that name. TPanel is the default because most checks read panel
    // properties. A miss logs the name before the caller gets the null pointer.
    template<typename T = TPanel> T *Find(const QString &Name)
    {
        auto *Found = Form->findChild<T *>(Name);
        if (!Found)
            qWarning("no %s", qPrintable(Name));
        return Found;
    }

    // Gives the position relative to the widget's parent. An unknown name gives an empty QRect, so
    // the comparison fails and shows the mismatch.
    QRect GeometryOf(const QString &Name)
    {
        QWidget *Widget = Find<QWidget>(Name);
        return Widget ? Widget->geometry() : QRect();
    }

    // The window at its designed size, laid out and shown.
    void Reset(QSize Size = QSize(1212, 861))
    {
        // The new window is built before the assignment destroys the old one, so two windows exist
        // for a moment.
        Form = std::make_unique<TForm1>();
        Form->resize(Size);
        // The window is shown before the wait, so the layout has run by the time a test reads any
        // geometry.
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

private slots:
    void initTestCase()
    {
        // Every size below is in pixels at 96 dpi.
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0);
        // At a ratio other than 1, grab() would return images in device pixels, and the sampled
        // points and cut rectangles below would miss their targets.
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    }

    void init() { Reset(); }

    void cleanup() { Form.reset(); }

    // Each row gives an object's name, its exact class and the objectName of its direct parent.
    // The name also serves as the row's tag.
    void componentTree_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Class");
        QTest::addColumn<QString>("Parent");
        const auto Row = [](const char *Name, const char *Class, const char *Parent) {
            QTest::newRow(Name) << QString::fromLatin1(Name) << QString::fromLatin1(Class)
                                << QString::fromLatin1(Parent);
        };
        Row("TopBar", "TPanel", "Form1");
        Row("LogoContainer", "TPanel", "TopBar");
        Row("Logo", "TImage", "LogoContainer");
        Row("LeftBorder", "TPanel", "Form1");
        Row("RightBorder", "TPanel", "Form1");
        Row("TopBorder", "TPanel", "Form1");
        Row("BottomBorder", "TPanel", "Form1");
        Row("MainContainer", "TPanel", "Form1");
        Row("SearchPanel", "TPanel", "MainContainer");
        Row("SearchGrid", "TSearchGrid", "SearchPanel");
        Row("SearchTopPanel", "TPanel", "SearchPanel");
        Row("SearchFeedbackPanel", "TPanel", "SearchTopPanel");
        Row("SearchScanButton", "TPanel", "SearchTopPanel");
        Row("CancelScanButton", "TPanel", "SearchTopPanel");
        Row("Timer1", "QTimer", "Form1");
        Row("PopupMenu1", "QMenu", "Form1");
        Row("MenuItem1", "QAction", "Form1");
        Row("SaveDialog1", "TSaveDialog", "Form1");
    }

    void componentTree()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Class);
        QFETCH(QString, Parent);

        QCOMPARE(Form->objectName(), QStringLiteral("Form1"));
        // The search is recursive, so a count of exactly one proves the name is unique in the
        // whole tree, not just under one parent.
        const QList<QObject *> Matches = Form->findChildren<QObject *>(Name);
        QCOMPARE(Matches.size(), 1);
        // className() is the most-derived class that moc knows, so a subclass of the expected
        // class fails this check.
        QCOMPARE(QString::fromLatin1(Matches.first()->metaObject()->className()), Class);
        QCOMPARE(Matches.first()->parent()->objectName(), Parent);
    }

    // Siblings stack in the order they were created.
    void creationOrder_data()
    {
        QTest::addColumn<QString>("Parent");
        QTest::addColumn<QStringList>("Children");
        QTest::newRow("Form1") << QStringLiteral("Form1")
                               << QStringList{u"TopBar"_s,    u"LeftBorder"_s,   u"RightBorder"_s,
                                              u"TopBorder"_s, u"BottomBorder"_s, u"MainContainer"_s};
        QTest::newRow("SearchPanel") << QStringLiteral("SearchPanel")
                                     << QStringList{u"SearchGrid"_s, u"SearchTopPanel"_s};
        QTest::newRow("SearchTopPanel")
            << QStringLiteral("SearchTopPanel")
            << QStringList{u"SearchFeedbackPanel"_s, u"SearchScanButton"_s, u"CancelScanButton"_s};
    }

    void creationOrder()
    {
        QFETCH(QString, Parent);
        QFETCH(QStringList, Children);

        // "Form1" is the window itself, which findChild cannot return, so that row uses the window
        // directly.
        QWidget *Widget = Parent == u"Form1" ? Form.get() : Find<QWidget>(Parent);
        QStringList Names;
        // children() keeps the order in which the children were added. Objects that are not
        // widgets, such as the timer and the action, are skipped. So are widgets that are windows
        // of their own, such as the popup menu, so only the laid-out siblings remain.
        for (QObject *Child : Widget->children()) {
            if (Child->isWidgetType() && !qobject_cast<QWidget *>(Child)->isWindow())
                Names << Child->objectName();
        }
        QCOMPARE(Names, Children);
    }

    void window()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEV Search"));
        // The position is read right after showing and must match exactly, not just the size.
        QCOMPARE(Form->pos(), QPoint(284, 141));
        QCOMPARE(Form->size(), QSize(1212, 861));
        QCOMPARE(Form->minimumSize(), QSize(1200, 640));
        QVERIFY(!Form->isMaximized());
    }

    void cannotShrinkBelowMinimum_data()
    {
        QTest::addColumn<QSize>("Requested");
        QTest::addColumn<QSize>("Expected");
        // Each side is clamped on its own. For 1000 x 900, only the width rises to the 1200
        // minimum; the height of 900 is kept.
        QTest::newRow("smaller") << QSize(800, 400) << QSize(1200, 640);
        QTest::newRow("narrower") << QSize(1000, 900) << QSize(1200, 900);
        QTest::newRow("lower") << QSize(1300, 600) << QSize(1300, 640);
    }

    void cannotShrinkBelowMinimum()
    {
        QFETCH(QSize, Requested);
        QFETCH(QSize, Expected);
        Form->resize(Requested);
        // A shown window may take its new size only after the window system answers, so the check
        // polls until it holds or times out.
        QTRY_COMPARE(Form->size(), Expected);
    }

    // Left, top, width and height within the parent at the designed size,
    // after the search area has been given its start look.
    void geometry_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QRect>("Expected");
        const auto Row = [](const char *Name, QRect Rect) {
            QTest::newRow(Name) << QString::fromLatin1(Name) << Rect;
        };
        // Each rect is left, top, width and height within the parent. TopBar is 50 high, and
        // TopBorder follows it at y 50 with a height of 22.
        Row("TopBar", {0, 0, 1212, 50});
        Row("LogoContainer", {1100, 1, 111, 48});
        Row("Logo", {32, 8, 61, 32});
        // The side bands start below the bar and the top band, at 50 + 22 = 72. Their height is
        // 861 - 50 - 22 - 22 = 767.
        Row("LeftBorder", {0, 72, 26, 767});
        Row("RightBorder", {1186, 72, 26, 767});
        Row("TopBorder", {0, 50, 1212, 22});
        Row("BottomBorder", {0, 839, 1212, 22});
        // The container fills the space between the side bands: it starts at x 26 and is 1212 - 2
        // * 26 = 1160 wide.
        Row("MainContainer", {26, 72, 1160, 767});
        Row("SearchPanel", {0, 0, 1160, 767});
        // One pixel in from SearchPanel on each side, so its width is 1160 - 2 = 1158.
        Row("SearchTopPanel", {1, 1, 1158, 58});
        // 16 pixels in from the strip on each side. x = 1 + 16 = 17, y = 1 + 58 + 16 = 75, width =
        // 1158 - 32 = 1126, height = 767 - 2 - 58 - 32 = 675.
        Row("SearchGrid", {17, 75, 1126, 675});
        Row("SearchScanButton", {16, 8, 170, 50});
    }

    void geometry()
    {
        QFETCH(QString, Name);
        QFETCH(QRect, Expected);
        QCOMPARE(GeometryOf(Name), Expected);
    }

    // The hidden panels take their places when shown, and "Scan Now" keeps its own.
    void hiddenPanelsPlaces()
    {
        Find(u"CancelScanButton"_s)->show();
        Find(u"SearchFeedbackPanel"_s)->show();
        // "Cancel Scan" sits 14 pixels to the right of "Scan Now": 16 + 170 + 14 = 200.
        QTRY_COMPARE(GeometryOf(u"CancelScanButton"_s), QRect(200, 8, 170, 50));
        // The status box is right-aligned, 16 pixels from the strip's right edge: 1158 - 16 - 357
        // = 785.
        QCOMPARE(GeometryOf(u"SearchFeedbackPanel"_s), QRect(1158 - 16 - 357, 8, 357, 50));
        QCOMPARE(GeometryOf(u"SearchScanButton"_s), QRect(16, 8, 170, 50));
        Find(u"CancelScanButton"_s)->hide();
        Find(u"SearchFeedbackPanel"_s)->hide();
        // Polled, because the layout that follows a hide can be deferred to the event loop.
        QTRY_COMPARE(GeometryOf(u"SearchScanButton"_s), QRect(16, 8, 170, 50));
    }

    // Bars and bands keep their thickness; the search area takes up the change.
    void resizing_data()
    {
        QTest::addColumn<QSize>("Size");
        QTest::newRow("minimum") << QSize(1200, 640);
        QTest::newRow("designed") << QSize(1212, 861);
        QTest::newRow("large") << QSize(1700, 1050);
    }

    void resizing()
    {
        QFETCH(QSize, Size);
        const int W = Size.width();
        const int H = Size.height();
        // Rebuilds the window at this row's size instead of resizing the one that init made. Both
        // hidden panels are then shown so their places are checked too.
        Reset(Size);
        Find(u"SearchFeedbackPanel"_s)->show();
        Find(u"CancelScanButton"_s)->show();

        // The first check polls until the pending layout has run; the checks after it can then
        // read the geometry once.
        QTRY_COMPARE(GeometryOf(u"TopBar"_s), QRect(0, 0, W, 50));
        QCOMPARE(GeometryOf(u"TopBorder"_s), QRect(0, 50, W, 22));
        QCOMPARE(GeometryOf(u"BottomBorder"_s), QRect(0, H - 22, W, 22));
        // The band's height is the window height minus the bar and the two bands: H - 50 - 22 - 22
        // = H - 94.
        QCOMPARE(GeometryOf(u"LeftBorder"_s), QRect(0, 72, 26, H - 94));
        QCOMPARE(GeometryOf(u"RightBorder"_s), QRect(W - 26, 72, 26, H - 94));
        QCOMPARE(GeometryOf(u"MainContainer"_s), QRect(26, 72, W - 52, H - 94));
        QCOMPARE(GeometryOf(u"SearchPanel"_s), QRect(0, 0, W - 52, H - 94));
        QCOMPARE(GeometryOf(u"SearchTopPanel"_s), QRect(1, 1, W - 54, 58));
        // At the minimum size, the grid is 1200 - 54 - 32 = 1114 wide and 640 - 94 - 2 - 58 - 32 =
        // 454 high.
        QCOMPARE(GeometryOf(u"SearchGrid"_s), QRect(17, 75, W - 54 - 32, H - 94 - 2 - 58 - 32));
        QCOMPARE(GeometryOf(u"SearchFeedbackPanel"_s), QRect(W - 54 - 16 - 357, 8, 357, 50));
        QCOMPARE(GeometryOf(u"SearchScanButton"_s), QRect(16, 8, 170, 50));
        QCOMPARE(GeometryOf(u"CancelScanButton"_s), QRect(200, 8, 170, 50));
        // The logo area stays one pixel in from the bar's right edge, so it moves as the window
        // widens.
        QCOMPARE(GeometryOf(u"LogoContainer"_s), QRect(W - 1 - 111, 1, 111, 48));
        QCOMPARE(GeometryOf(u"Logo"_s), QRect(32, 8, 61, 32));
    }

    // The caption stays centred across the whole bar, logo area included.
    void titleCaptionCentred_data()
    {
        QTest::addColumn<QSize>("Size");
        QTest::newRow("designed") << QSize(1212, 861);
        QTest::newRow("wide") << QSize(1700, 861);
    }

    // Finds the leftmost and rightmost caption pixels in the bar. Two pixels are skipped at each
    // border, and the search stops at the logo area's left edge. The caption counts as centred on
    // the whole bar when Left + Right + 1 is within 4 of the width. For example, at a width of
    // 1212, a span of 540..671 gives exactly 1212.
    void titleCaptionCentred()
    {
        QFETCH(QSize, Size);
        Reset(Size);
        TPanel *TopBar = Find(u"TopBar"_s);
        QTRY_COMPARE(TopBar->width(), Size.width());
        const QImage Image = Grab(*TopBar);
        // The same value that fonts_data gives as TopBar's font colour, so matching pixels are
        // caption text.
        const QRgb White = LclColor(16777215).rgb();
        int Left = Image.width();
        int Right = -1;
        for (int Y = 2; Y < Image.height() - 2; ++Y) {
            for (int X = 2; X < Find(u"LogoContainer"_s)->x(); ++X) {
                if (Image.pixel(X, Y) == White) {
                    Left = std::min(Left, X);
                    Right = std::max(Right, X);
                }
            }
        }
        // Fails when no caption pixel was found, since Left and Right then keep their starting
        // values.
        QVERIFY(Right > Left);
        QVERIFY2(std::abs(Left + Right + 1 - Size.width()) <= 4,
                 qPrintable(QStringLiteral("caption spans %1..%2").arg(Left).arg(Right)));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Color");
        QTest::addColumn<bool>("ParentColor");
        const auto Row = [](const char *Name, int Color, bool Parent) {
            QTest::newRow(Name) << QString::fromLatin1(Name) << Color << Parent;
        };
        // Colours are compared as the stored integers, not as painted pixels. The two rows marked
        // true also hold the same value as their parents.
        Row("TopBar", 2989050, false);
        Row("LogoContainer", 2989050, true);
        Row("LeftBorder", 15460579, false);
        Row("RightBorder", 15460579, false);
        Row("TopBorder", 15460579, false);
        Row("BottomBorder", 15460579, false);
        Row("MainContainer", 15460579, false);
        Row("SearchPanel", 1940474, false);
        Row("SearchTopPanel", 1940474, true);
        Row("SearchFeedbackPanel", 16777215, false);
        Row("SearchScanButton", 1940474, false);
        Row("CancelScanButton", 1940474, false);
    }

    void colours()
    {
        QFETCH(QString, Name);
        QFETCH(int, Color);
        QFETCH(bool, ParentColor);
        QCOMPARE(Find(Name)->Color(), Color);
        QCOMPARE(Find(Name)->ParentColor(), ParentColor);
    }

    // What is painted, sampled in the window: the title bar and the area
    // around the grid differ in their blue part only.
    void paintedColours_data()
    {
        QTest::addColumn<QPoint>("At");
        QTest::addColumn<QColor>("Expected");
        // Points are in window coordinates. "grid margin" lies at 26 + 8 = 34, which is inside
        // SearchPanel but left of the grid at 26 + 17. "Scan Now" is sampled 10 pixels into the
        // button: 26 + 1 + 16 + 10 and 72 + 1 + 8 + 10.
        QTest::newRow("title bar") << QPoint(100, 25) << QColor(250, 155, 45);
        QTest::newRow("top band") << QPoint(600, 60) << QColor(227, 232, 235);
        QTest::newRow("left band") << QPoint(13, 400) << QColor(227, 232, 235);
        QTest::newRow("right band") << QPoint(1200, 400) << QColor(227, 232, 235);
        QTest::newRow("bottom band") << QPoint(600, 850) << QColor(227, 232, 235);
        QTest::newRow("strip") << QPoint(600, 72 + 30) << QColor(250, 155, 29);
        QTest::newRow("grid margin") << QPoint(26 + 8, 500) << QColor(250, 155, 29);
        QTest::newRow("below grid") << QPoint(600, 839 - 8) << QColor(250, 155, 29);
        QTest::newRow("Scan Now") << QPoint(26 + 1 + 16 + 10, 72 + 1 + 8 + 10) << QColor(250, 155, 29);
    }

    void paintedColours()
    {
        QFETCH(QPoint, At);
        QFETCH(QColor, Expected);
        QCOMPARE(Grab(*Form).pixelColor(At).rgb(), Expected.rgb());
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<bool>("Exo2");
        QTest::addColumn<int>("PixelSize");
        QTest::addColumn<bool>("Bold");
        QTest::addColumn<int>("FontColor");
        const auto Row = [](const char *Name, bool Exo2, int Size, bool Bold, int Color) {
            QTest::newRow(Name) << QString::fromLatin1(Name) << Exo2 << Size << Bold << Color;
        };
        // A negative FontColor skips the colour check. For SearchGrid this is needed, because it
        // is not a TPanel and Find(Name) would return null.
        Row("TopBar", true, 21, true, 16777215);
        Row("SearchFeedbackPanel", true, 16, false, 4473924);
        Row("SearchScanButton", true, 17, false, 4473924);
        Row("CancelScanButton", true, 17, false, 4473924);
        Row("MainContainer", false, 16, false, -1);
        Row("SearchPanel", false, 16, false, 0);
        Row("SearchTopPanel", false, 16, false, 0);
        Row("SearchGrid", false, 16, false, -1);
    }

    void fonts()
    {
        QFETCH(QString, Name);
        QFETCH(bool, Exo2);
        QFETCH(int, PixelSize);
        QFETCH(bool, Bold);
        QFETCH(int, FontColor);

        const QFont Font = Find<QWidget>(Name)->font();
        // The check only needs "Exo 2" to be in the font's family list, not installed on the
        // machine.
        QCOMPARE(Font.families().contains(u"Exo 2"_s), Exo2);
        // Where "Exo 2" is not installed, a sans-serif face like it stands in.
        if (Exo2)
            QCOMPARE(Font.styleHint(), QFont::SansSerif);
        // pixelSize() is -1 for a font sized in points, so this also requires that each font is
        // set in pixels.
        QCOMPARE(Font.pixelSize(), PixelSize);
        QCOMPARE(Font.bold(), Bold);
        if (FontColor >= 0)
            QCOMPARE(Find(Name)->FontColor(), FontColor);
    }

    void bevels_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<TPanel::TBevelCut>("Bevel");
        const auto Row = [](const char *Name, TPanel::TBevelCut Bevel) {
            QTest::newRow(Name) << QString::fromLatin1(Name) << Bevel;
        };
        Row("TopBar", TPanel::bvRaised);
        Row("LogoContainer", TPanel::bvNone);
        Row("LeftBorder", TPanel::bvNone);
        Row("RightBorder", TPanel::bvNone);
        Row("TopBorder", TPanel::bvNone);
        Row("BottomBorder", TPanel::bvNone);
        Row("MainContainer", TPanel::bvNone);
        Row("SearchPanel", TPanel::bvRaised);
        Row("SearchTopPanel", TPanel::bvNone);
        Row("SearchFeedbackPanel", TPanel::bvRaised);
        Row("SearchScanButton", TPanel::bvRaised);
        Row("CancelScanButton", TPanel::bvRaised);
    }

    void bevels()
    {
        QFETCH(QString, Name);
        QFETCH(TPanel::TBevelCut, Bevel);
        QCOMPARE(Find(Name)->BevelOuter(), Bevel);
    }

    // Until the first scan: the grid with its heading row only, "Scan Now" in
    // its designed look, no "Cancel Scan" and no status box.
    void startState_data()
    {
        // isVisible and isEnabled reflect the widget's actual state, ancestors included, which is
        // meaningful because the window is shown.
        QTest::addColumn<QString>("Name");
        QTest::addColumn<bool>("Visible");
        QTest::addColumn<bool>("Enabled");
        QTest::addColumn<QString>("Caption");
        const auto Row = [](const char *Name, bool Visible, bool Enabled, const QString &Caption) {
            QTest::newRow(Name) << QString::fromLatin1(Name) << Visible << Enabled << Caption;
        };
        Row("TopBar", true, true, u"ZEV Search"_s);
        Row("LogoContainer", true, false, QString());
        Row("SearchPanel", true, true, QString());
        Row("SearchTopPanel", true, true, QString());
        Row("SearchScanButton", true, true, u"Scan Now"_s);
        Row("CancelScanButton", false, true, u"Cancel Scan"_s);
        Row("SearchFeedbackPanel", false, true, QString());
    }

    void startState()
    {
        QFETCH(QString, Name);
        QFETCH(bool, Visible);
        QFETCH(bool, Enabled);
        QFETCH(QString, Caption);
        TPanel *Panel = Find(Name);
        QCOMPARE(Panel->isVisible(), Visible);
        QCOMPARE(Panel->isEnabled(), Enabled);
        QCOMPARE(Panel->Caption(), Caption);
    }

    void startStateOfTheRest()
    {
        auto *Grid = Find<TSearchGrid>(u"SearchGrid"_s);
        QVERIFY(Grid->isVisible());
        // Zero rows: only the heading row, which is a header, not a row, is present.
        QCOMPARE(Grid->rowCount(), 0);
        // isEnabled() is false under a disabled ancestor, so this holds whenever LogoContainer is
        // disabled, as startState requires.
        QVERIFY(!Find<TImage>(u"Logo"_s)->isEnabled());
        QVERIFY(!Find<TImage>(u"Logo"_s)->Picture().isNull());

        // The start-up timer is off in the form description; showing the
        // window starts it.
        auto *Timer = Find<QTimer>(u"Timer1"_s);
        QCOMPARE(Timer->interval(), 300);
        // This second window is built on the stack and never shown, so its timer shows the state
        // before showing.
        TForm1 Hidden;
        QVERIFY(!Hidden.findChild<QTimer *>(u"Timer1"_s)->isActive());

        auto *Dialog = Find<TSaveDialog>(u"SaveDialog1"_s);
        QCOMPARE(Dialog->FileName, u"Device list.csv"_s);
        QCOMPARE(Dialog->Filter, u"Comma separated values|*.csv"_s);
        // The pipe-separated Filter must come out in the "name (pattern)" form that Qt's file
        // dialogs take.
        QCOMPARE(Dialog->NameFilters(), QStringList{u"Comma separated values (*.csv)"_s});
        QCOMPARE(Dialog->InitialDir, u"."_s);

        auto *Menu = Find<QMenu>(u"PopupMenu1"_s);
        // The menu holds exactly one entry, and it is the form's own MenuItem1 action, not a copy
        // of it.
        QCOMPARE(Menu->actions(), QList<QAction *>{Find<QAction>(u"MenuItem1"_s)});
        QCOMPARE(Menu->actions().first()->text(), u"Export to CSV"_s);
        QVERIFY(!Menu->isVisible());
    }

    // The grid is the only control that takes the keyboard focus.
    void onlyTheGridTakesFocus()
    {
        // The grid's own parts, such as its header, viewport and scroll bars, are exempt, and so
        // are separate windows like the popup menu.
        auto *Grid = Find<TSearchGrid>(u"SearchGrid"_s);
        QVERIFY(Grid->focusPolicy() != Qt::NoFocus);
        for (QWidget *Widget : Form->findChildren<QWidget *>()) {
            if (Widget != Grid && !Grid->isAncestorOf(Widget) && !Widget->isWindow())
                QVERIFY2(Widget->focusPolicy() == Qt::NoFocus, qPrintable(Widget->objectName()));
        }
    }

    // The picture shows at its own size from the top-left corner, cut to
    // 61 x 32, with the bar's colour through its transparent parts.
    void logo()
    {
        // The expected cut is built by filling 61 x 32 with the bar's colour and drawing the
        // picture at its own size from the corner. Whatever lies outside the cut is clipped, and
        // the transparent pixels show the fill.
        QImage Expected(61, 32, QImage::Format_RGB32);
        Expected.fill(LclColor(2989050));
        {
            QPainter Painter(&Expected);
            Painter.drawImage(0, 0, QImage(u":/logo.png"_s));
        }
        // The picture is larger than the cut in both directions and has transparency, so both the
        // clipping and the fill are really tested.
        QCOMPARE(QImage(u":/logo.png"_s).size(), QSize(79, 37));
        QVERIFY(QImage(u":/logo.png"_s).hasAlphaChannel());

        auto *Logo = Find<TImage>(u"Logo"_s);
        // The logo's origin in window coordinates: TopBar at 0,0, then LogoContainer at 1100,1,
        // then the logo at 32,8, giving 1132,9 at the designed size.
        const QPoint Origin = Logo->mapTo(Form.get(), QPoint(0, 0));
        const QImage Shown = Grab(*Form).copy(QRect(Origin, QSize(61, 32)));
        for (int Y = 0; Y < 32; ++Y) {
            for (int X = 0; X < 61; ++X)
                QCOMPARE(Shown.pixel(X, Y), Expected.pixel(X, Y));
        }
        // Just beyond the cut the bar shows again.
        QCOMPARE(Grab(*Form).pixelColor(Origin + QPoint(61, 10)).rgb(), LclColor(2989050).rgb());
    }

    void hoverOverLogoChangesNothing()
    {
        TPanel *Container = Find(u"LogoContainer"_s);
        const QImage Before = Grab(*Form);
        // The event is sent straight to the logo area, so no real pointer is needed. The whole
        // window must look the same after entering and after leaving.
        QEnterEvent Enter(QPointF(40, 20), QPointF(40, 20), QPointF(40, 20));
        QApplication::sendEvent(Container, &Enter);
        QCOMPARE(Grab(*Form), Before);
        QEvent Leave(QEvent::Leave);
        QApplication::sendEvent(Container, &Leave);
        QCOMPARE(Grab(*Form), Before);
        QCOMPARE(Container->Color(), 2989050);
    }

    // A device the search reports becomes a row of the table; the window
    // keeps no reference to the record.
    void deviceFoundAddsRow()
    {
        auto Device = std::make_unique<TDevice>();
        Device->Name = "Hall";
        Device->IP = "10.0.0.7";
        Device->Model = "KLOD";
        // The record is destroyed right after the call, so the row values read below must already
        // be held by the grid.
        Form->SearchDeviceFound(*Device);
        Device.reset();
        auto *Grid = Find<TSearchGrid>(u"SearchGrid"_s);
        QCOMPARE(Grid->DeviceRows().size(), 1);
        QCOMPARE(Grid->DeviceRows().first().value(1), QByteArray("Hall"));
        QCOMPARE(Grid->DeviceRows().first().value(6), QByteArray("ZEV+"));
    }

    // The window's and the taskbar's icon: the product word in dark letters
    // on a transparent ground, at each of its four sizes.
    void applicationIcon()
    {
        // Each size must be present in the icon itself, not scaled from another. Over half the
        // pixels must be fully transparent, and at least one must be opaque with a lightness under
        // 96. At size 16 that means more than 128 of the 256 pixels.
        const QIcon Icon = ApplicationIcon();
        for (const int Size : {16, 32, 48, 64}) {
            QVERIFY(Icon.availableSizes().contains(QSize(Size, Size)));
            const QImage Image =
                Icon.pixmap(QSize(Size, Size)).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(Image.size(), QSize(Size, Size));
            int Transparent = 0;
            int Dark = 0;
            for (int Y = 0; Y < Size; ++Y) {
                for (int X = 0; X < Size; ++X) {
                    const QColor Pixel = Image.pixelColor(X, Y);
                    Transparent += Pixel.alpha() == 0 ? 1 : 0;
                    Dark += Pixel.alpha() == 255 && Pixel.lightness() < 96 ? 1 : 0;
                }
            }
            QVERIFY(Transparent > Size * Size / 2);
            QVERIFY(Dark > 0);
        }
    }

    // A right click anywhere on the grid opens its popup menu there.
    void popupMenuOnRightClick_data()
    {
        QTest::addColumn<bool>("OnHeading");
        QTest::newRow("cells") << false;
        QTest::newRow("heading row") << true;
    }

    void popupMenuOnRightClick()
    {
        QFETCH(bool, OnHeading);
        auto *Grid = Find<TSearchGrid>(u"SearchGrid"_s);
        auto *Menu = Find<QMenu>(u"PopupMenu1"_s);
        // Covers both the cell area and the header's viewport, since each receives its own context
        // menu events.
        QWidget *Target = OnHeading ? Grid->horizontalHeader()->viewport() : Grid->viewport();
        const QPoint At(200, 10);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Target->mapToGlobal(At));
        QApplication::sendEvent(Target, &Event);
        // Polled, because the menu may open through the event loop rather than during sendEvent.
        // It must then open at the clicked point, in global coordinates.
        QTRY_VERIFY(Menu->isVisible());
        QCOMPARE(Menu->pos(), Target->mapToGlobal(At));
        Menu->hide();
    }
};

// Builds the application object and runs each private slot in order, once per data row, with init
// and cleanup around each run.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
