/*
 * Tests TPanel and TImage by rendering them off-screen and checking pixel colours, child geometry,
 * inherited colours and fonts, caption placement, and the Click, MouseEnter and MouseLeave
 * signals. Grab turns a widget into an opaque RGB32 image, and ColumnsOf finds the horizontal
 * extent of one exact colour in it; Contains builds on ColumnsOf. Each data-driven case pairs a
 * _data slot with the slot of the same name through QTest columns and QFETCH. Every case builds
 * its own widgets on the stack, so no state passes between cases.
 */
#include "image.h"
#include "lclcolor.h"
#include "panel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Converting to RGB32 gives every pixel full alpha, so pixel() values compare exactly with
// QColor::rgb(), which also carries full alpha.
QImage Grab(QWidget &Widget)
{
    return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding columns of the pixels that have exactly this colour.
std::pair<int, int> ColumnsOf(const QImage &Image, QColor Color)
{
    // The range starts empty, with Left past the last column and Right at -1, so an image without
    // the colour returns {width, -1}.
    int Left = Image.width();
    int Right = -1;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            // Only exact matches count, so anti-aliased glyph pixels in a blended colour widen
            // neither bound.
            if (Image.pixel(X, Y) == Color.rgb()) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
            }
        }
    }
    return {Left, Right};
}

bool Contains(const QImage &Image, QColor Color)
{
    // Right only leaves -1 when some pixel matched, which makes it a presence test.
    return ColumnsOf(Image, Color).second >= 0;
}

} // namespace

class TestPanel : public QObject
{
    Q_OBJECT

private slots:
    // The same 1-pixel edges whether the panel is enabled or not: "Scan Now"
    // lowered and disabled during a scan has the dark edge of every other bevel.
    void bevelEdges_data()
    {
        QTest::addColumn<TPanel::TBevelCut>("Bevel");
        QTest::addColumn<bool>("Enabled");
        QTest::addColumn<QPalette::ColorRole>("TopLeft");
        QTest::addColumn<QPalette::ColorRole>("BottomRight");
        // Each bevel is checked both enabled and disabled, giving six rows; bvNone expects NoRole,
        // which Edge maps to the background colour.
        for (const bool Enabled : {true, false}) {
            const char *State = Enabled ? "enabled" : "disabled";
            QTest::addRow("raised, %s", State)
                << TPanel::bvRaised << Enabled << QPalette::Light << QPalette::Dark;
            QTest::addRow("lowered, %s", State)
                << TPanel::bvLowered << Enabled << QPalette::Dark << QPalette::Light;
            QTest::addRow("none, %s", State)
                << TPanel::bvNone << Enabled << QPalette::NoRole << QPalette::NoRole;
        }
    }

    void bevelEdges()
    {
        QFETCH(TPanel::TBevelCut, Bevel);
        QFETCH(bool, Enabled);
        QFETCH(QPalette::ColorRole, TopLeft);
        QFETCH(QPalette::ColorRole, BottomRight);

        TPanel Panel;
        Panel.resize(40, 20);
        Panel.setColor(1940474);
        Panel.setBevelOuter(Bevel);
        Panel.setEnabled(Enabled);
        const QImage Image = Grab(Panel);
        const QColor Background = LclColor(1940474);
        const auto Edge = [&](QPalette::ColorRole Role) {
            // The expected edges always use the Active group, so a disabled panel must still draw
            // its bevel in active colours.
            return (Role == QPalette::NoRole ? Background : Panel.palette().color(QPalette::Active, Role))
                .rgb();
        };
        // Otherwise a disabled panel could not show the difference.
        QVERIFY(Panel.palette().color(QPalette::Disabled, QPalette::Dark) !=
                Panel.palette().color(QPalette::Active, QPalette::Dark));

        // These are the mid-points of each side of the 40x20 panel: left (0,10), top (20,0), right
        // (39,10) and bottom (20,19).
        QCOMPARE(Image.pixelColor(0, 10).rgb(), Edge(TopLeft));
        QCOMPARE(Image.pixelColor(20, 0).rgb(), Edge(TopLeft));
        QCOMPARE(Image.pixelColor(39, 10).rgb(), Edge(BottomRight));
        QCOMPARE(Image.pixelColor(20, 19).rgb(), Edge(BottomRight));
        // One pixel inside each corner must already be background, which keeps every edge exactly
        // one pixel wide.
        QCOMPARE(Image.pixelColor(1, 1).rgb(), Background.rgb());
        QCOMPARE(Image.pixelColor(38, 18).rgb(), Background.rgb());
    }

    // At 144 dpi the window is drawn one and a half times its size; the
    // edges must stay whole.
    void bevelEdgesWhenScaled()
    {
        TPanel Panel;
        Panel.resize(40, 20);
        Panel.setColor(1940474);
        // At ratio 1.5, the 40x20 panel covers exactly 60x30 device pixels (40*1.5, 20*1.5), and
        // the black fill exposes any device pixel the panel leaves uncovered.
        QPixmap Canvas(QSize(60, 30));
        Canvas.setDevicePixelRatio(1.5);
        Canvas.fill(Qt::black);
        Panel.render(&Canvas);
        const QImage Image = Canvas.toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb Light = Panel.palette().color(QPalette::Light).rgb();
        const QRgb Dark = Panel.palette().color(QPalette::Dark).rgb();
        // These are the outermost device row or column of each side, which must hold the full edge
        // colour rather than a blend with black.
        QCOMPARE(Image.pixel(30, 0), Light);
        QCOMPARE(Image.pixel(0, 15), Light);
        QCOMPARE(Image.pixel(30, 29), Dark);
        QCOMPARE(Image.pixel(59, 15), Dark);
        QCOMPARE(Image.pixel(30, 15), LclColor(1940474).rgb());
    }

    // Children are laid out inside the bevel, and move when it comes or goes.
    void childrenInsideBevel_data()
    {
        QTest::addColumn<TPanel::TBevelCut>("Bevel");
        QTest::addColumn<QRect>("ChildGeometry");
        // With a bevel, the child loses one pixel on every side of the 100x50 panel: 100-2=98 and
        // 50-2=48, placed at (1,1).
        QTest::newRow("raised") << TPanel::bvRaised << QRect(1, 1, 98, 48);
        QTest::newRow("lowered") << TPanel::bvLowered << QRect(1, 1, 98, 48);
        QTest::newRow("none") << TPanel::bvNone << QRect(0, 0, 100, 50);
    }

    void childrenInsideBevel()
    {
        QFETCH(TPanel::TBevelCut, Bevel);
        QFETCH(QRect, ChildGeometry);

        TPanel Panel;
        auto *Layout = new QVBoxLayout(&Panel);
        Layout->setContentsMargins(0, 0, 0, 0);
        auto *Child = new TPanel(&Panel);
        Layout->addWidget(Child);
        Panel.resize(100, 50);
        // Going through bvNone first means the margins must follow a change of bevel and cannot
        // only be set at construction; for the "none" row, both calls set bvNone.
        Panel.setBevelOuter(TPanel::bvNone);
        Panel.setBevelOuter(Bevel);
        // Activating applies the layout at once, so the geometry can be read without running the
        // event loop.
        Layout->activate();
        QCOMPARE(Child->geometry(), ChildGeometry);
    }

    void colourFollowsEnclosingPanelUntilSet()
    {
        QWidget Window;
        TPanel Outer(&Window);
        // With a plain QWidget between the two panels, Inner must still take Outer's colours.
        QWidget Plain(&Outer);
        TPanel Inner(&Plain);
        Outer.setColor(2989050);
        Outer.setFontColor(16777215);

        QVERIFY(Inner.ParentColor());
        QCOMPARE(Inner.Color(), 2989050);
        QCOMPARE(Inner.FontColor(), 16777215);

        Outer.setColor(1940474);
        Outer.setFontColor(0);
        QCOMPARE(Inner.Color(), 1940474);
        QCOMPARE(Inner.FontColor(), 0);
        Inner.resize(10, 10);
        // Grabbing checks that the inherited colour is painted, not only reported by Color().
        QCOMPARE(Grab(Inner).pixelColor(5, 5), LclColor(1940474));

        // Once Inner sets its own colours, ParentColor turns false and later changes to Outer no
        // longer reach it.
        Inner.setColor(15460579);
        Inner.setFontColor(4473924);
        Outer.setColor(16777215);
        Outer.setFontColor(16777215);
        QVERIFY(!Inner.ParentColor());
        QCOMPARE(Inner.Color(), 15460579);
        QCOMPARE(Inner.FontColor(), 4473924);
    }

    void fontPixelSizeAndBold()
    {
        TPanel Parent;
        TPanel Child(&Parent);
        Parent.setFontPixelSize(16);
        QCOMPARE(Child.font().pixelSize(), 16);

        QFont Font;
        Font.setFamilies({QStringLiteral("Exo 2")});
        Font.setItalic(true);
        // The font carries a family and italic, so the checks below show that setFontPixelSize and
        // SetFontBold change only size and weight.
        Child.setFont(Font);
        Child.setFontPixelSize(17);
        Child.SetFontBold(true);
        QCOMPARE(Child.font().pixelSize(), 17);
        QVERIFY(Child.font().bold());
        QVERIFY(Child.font().italic());
        QCOMPARE(Child.font().families().value(0), QStringLiteral("Exo 2"));
        Child.SetFontBold(false);
        QVERIFY(!Child.font().bold());
        QVERIFY(Child.font().italic());
    }

    // The caption is centred on one line, in the font colour while enabled and
    // in the system's disabled-text colour while disabled.
    void caption()
    {
        QWidget Window;
        TPanel Panel(&Window);
        Panel.resize(300, 60);
        // On a background of 0, the caption pixels are those exactly equal to LclColor(255), which
        // ColumnsOf can isolate.
        Panel.setColor(0);
        Panel.setFontColor(255);
        Panel.setFontPixelSize(30);
        Panel.SetFontBold(true);
        // The caption holds a line break; the height check below requires it to be drawn on one
        // line anyway.
        Panel.setCaption(QStringLiteral("Scan\nNow"));

        QImage Image = Grab(Panel);
        const auto [Left, Right] = ColumnsOf(Image, LclColor(255));
        QVERIFY(Right > Left);
        // A centred caption in a 300-wide panel has first and last columns summing to about 299;
        // for example, 100..199 gives 299. The tolerance of 4 allows for glyph side bearings.
        QVERIFY2(std::abs((Left + Right) - 299) <= 4,
                 qPrintable(QStringLiteral("%1..%2").arg(Left).arg(Right)));
        // This scans for the vertical extent of the same colour; at pixel size 30, two stacked
        // lines would span more than 30 rows.
        int Top = Image.height();
        int Bottom = -1;
        for (int Y = 0; Y < Image.height(); ++Y) {
            for (int X = 0; X < Image.width(); ++X) {
                if (Image.pixel(X, Y) == LclColor(255).rgb()) {
                    Top = std::min(Top, Y);
                    Bottom = std::max(Bottom, Y);
                }
            }
        }
        // One line: both words share the text's height.
        QVERIFY(Bottom - Top < 30);

        Panel.setEnabled(false);
        Image = Grab(Panel);
        // Disabled, the font colour must vanish entirely and the palette's disabled WindowText
        // must appear instead.
        QVERIFY(!Contains(Image, LclColor(255)));
        QVERIFY(Contains(Image, Panel.palette().color(QPalette::Disabled, QPalette::WindowText)));
    }

    void clicks_data()
    {
        QTest::addColumn<Qt::MouseButton>("Button");
        QTest::addColumn<QPoint>("ReleaseAt");
        QTest::addColumn<bool>("Enabled");
        QTest::addColumn<int>("Clicks");
        QTest::newRow("left inside") << Qt::LeftButton << QPoint(20, 10) << true << 1;
        // The release at x=60 lies outside the 40-wide panel, so a click needs both press and
        // release inside it.
        QTest::newRow("left released outside") << Qt::LeftButton << QPoint(60, 10) << true << 0;
        QTest::newRow("right") << Qt::RightButton << QPoint(20, 10) << true << 0;
        QTest::newRow("disabled") << Qt::LeftButton << QPoint(20, 10) << false << 0;
    }

    void clicks()
    {
        QFETCH(Qt::MouseButton, Button);
        QFETCH(QPoint, ReleaseAt);
        QFETCH(bool, Enabled);
        QFETCH(int, Clicks);

        TPanel Panel;
        Panel.resize(40, 20);
        Panel.setEnabled(Enabled);
        // The panel is shown and exposed so the simulated mouse events reach a real window.
        Panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Panel));
        QSignalSpy Clicked(&Panel, &TPanel::Click);
        QTest::mousePress(&Panel, Button, {}, QPoint(20, 10));
        QTest::mouseRelease(&Panel, Button, {}, ReleaseAt);
        QCOMPARE(Clicked.count(), Clicks);
    }

    void enterAndLeave()
    {
        TPanel Panel;
        QSignalSpy Entered(&Panel, &TPanel::MouseEnter);
        QSignalSpy Left(&Panel, &TPanel::MouseLeave);
        // Sending the events directly needs no shown window; each event must emit its signal
        // exactly once.
        QEnterEvent Enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&Panel, &Enter);
        QCOMPARE(Entered.count(), 1);
        QCOMPARE(Left.count(), 0);
        QEvent Leave(QEvent::Leave);
        QApplication::sendEvent(&Panel, &Leave);
        QCOMPARE(Left.count(), 1);
    }

    // Drawn at its own size from the top-left corner and cut to the widget,
    // also while disabled.
    void imageDrawnUnscaledAndCut_data()
    {
        QTest::addColumn<bool>("Enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void imageDrawnUnscaledAndCut()
    {
        QFETCH(bool, Enabled);

        // Each pixel gets its own colour from X*3 and Y*6, which stay under 256 (78*3=234,
        // 36*6=216), so any shift or scaling would change the sampled pixels.
        QImage Picture(79, 37, QImage::Format_ARGB32);
        for (int Y = 0; Y < Picture.height(); ++Y) {
            for (int X = 0; X < Picture.width(); ++X)
                Picture.setPixelColor(X, Y, QColor(X * 3, Y * 6, 200));
        }
        TImage Image;
        Image.setPicture(QPixmap::fromImage(Picture));
        // At 61x32, the widget is smaller than the 79x37 picture, so the picture is cut at the
        // right and bottom, and matching corners prove it was drawn unscaled from (0,0).
        Image.setGeometry(0, 0, 61, 32);
        Image.setEnabled(Enabled);
        const QImage Shown = Grab(Image);
        QCOMPARE(Shown.size(), QSize(61, 32));
        for (const QPoint Point :
             {QPoint(0, 0), QPoint(60, 0), QPoint(0, 31), QPoint(60, 31), QPoint(30, 16)})
            QCOMPARE(Shown.pixelColor(Point), Picture.pixelColor(Point));
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
