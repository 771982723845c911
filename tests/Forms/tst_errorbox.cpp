/*
 * Tests the error box that guarded handlers raise: the text built from an exception's message, how
 * RunGuarded hands a caught exception to the presenter and then carries on, the properties of the
 * real QMessageBox, and that Abort ends the process. Most cases swap in a presenter through
 * SetErrorBoxPresenter, and cleanup clears it again. The box cases answer the real modal box from
 * a zero-delay timer. Abort runs in a child program, since it ends the process that answers it.
 */
#include "errorbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    // Clears the stub presenter after each case, so that messageBox, which needs the real modal
    // box, never gets another case's stub.
    void cleanup() { SetErrorBoxPresenter({}); }

    void text_data()
    {
        QTest::addColumn<QString>("Message");
        QTest::addColumn<QString>("Text");
        // The two lines of choices that follow every message, after a blank line.
        const QString Choices =
            u"\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program."_s;
        QTest::newRow("full stop added")
            << u"Unable to create file \"/nowhere/Device list.csv\""_s
            << u"Unable to create file \"/nowhere/Device list.csv\"."_s + Choices;
        QTest::newRow("full stop kept") << u"Stream write error."_s << u"Stream write error."_s + Choices;
        // Only a trailing full stop is kept: "Disk full!" ends in '!', so it still gets one and
        // becomes "Disk full!.".
        QTest::newRow("other end") << u"Disk full!"_s << u"Disk full!."_s + Choices;
        // A null message still yields the full stop and the choices.
        QTest::newRow("empty") << QString() << u"."_s + Choices;
        QTest::newRow("UTF-8") << u"Žluťoučký kůň"_s << u"Žluťoučký kůň."_s + Choices;
    }

    void text()
    {
        QFETCH(QString, Message);
        QFETCH(QString, Text);
        QCOMPARE(ErrorBoxText(Message), Text);
    }

    // An escaping exception reaches the box with its message; after OK the
    // program goes on.
    void okReturnsToTheWindow()
    {
        QStringList Shown;
        SetErrorBoxPresenter([&](const QString &Text) {
            Shown << Text;
            return TErrorBoxAnswer::Ok;
        });

        bool RanOn = false;
        // The first handler throws and the stub answers Ok. The second handler then still runs,
        // which shows that RunGuarded returned instead of ending the program.
        RunGuarded([] { throw std::runtime_error("Unable to create file \"x.csv\""); });
        RunGuarded([&] { RanOn = true; });
        QVERIFY(RanOn);
        QCOMPARE(Shown, QStringList{ErrorBoxText(u"Unable to create file \"x.csv\""_s)});
    }

    void messageFromUtf8()
    {
        QString Shown;
        SetErrorBoxPresenter([&](const QString &Text) {
            Shown = Text;
            return TErrorBoxAnswer::Ok;
        });
        // The exception carries UTF-8 bytes, and the expected text shows they are decoded as
        // UTF-8, not Latin-1.
        RunGuarded([] { throw std::runtime_error("Unable to create file \"P\xC5\x99\xC3\xADklad.csv\""); });
        QCOMPARE(Shown, ErrorBoxText(u"Unable to create file \"Příklad.csv\""_s));
    }

    // The program's own box: error icon, the program's title, OK and Abort.
    // OK, Escape and closing the box all return to the window.
    // The text is plain, so that a file name that looks like markup shows
    // as it is.
    void messageBox_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<QString>("Message");
        QTest::newRow("OK") << u"ok"_s << u"Stream write error"_s;
        QTest::newRow("Escape") << u"escape"_s << u"Stream write error"_s;
        QTest::newRow("file name that looks like markup")
            << u"ok"_s
            << u"Unable to create file \"/tmp/<b>big</b><img src=x><a href=\"file:///\">here</a>.csv\""_s;
    }

    void messageBox()
    {
        QFETCH(QString, Answer);
        QFETCH(QString, Message);

        // Read in the box, answered, and only then compared, so that a
        // difference cannot leave the modal box open.
        struct TSeen
        {
            QMessageBox::Icon Icon = QMessageBox::NoIcon;
            QString Title;
            QString Text;
            Qt::TextFormat Format = Qt::AutoText;
            Qt::TextFormat LabelFormat = Qt::AutoText;
            QMessageBox::StandardButtons Buttons;
            bool OkIsDefault = false;
        };
        std::optional<TSeen> Seen;
        // RunGuarded blocks inside the modal box, so this zero-delay timer fires from the box's
        // own event loop. If no modal box is active, Seen stays empty and the QVERIFY below fails.
        QTimer::singleShot(0, this, [&] {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!Box)
                return;
            TSeen Read;
            Read.Icon = Box->icon();
            Read.Title = Box->windowTitle();
            Read.Text = Box->text();
            Read.Format = Box->textFormat();
            // What the box's label shows, not only what it was given.
            for (const QLabel *Label : Box->findChildren<QLabel *>()) {
                // Finds the label that displays the message, so the check covers the format it
                // actually renders with.
                if (Label->text() == Read.Text)
                    Read.LabelFormat = Label->textFormat();
            }
            Read.Buttons = Box->standardButtons();
            // A true value means Enter answers Ok, the choice that goes on with the program.
            Read.OkIsDefault = Box->defaultButton() == Box->button(QMessageBox::Ok);
            Seen = Read;
            if (Answer == u"ok")
                Box->button(QMessageBox::Ok)->click();
            else
                QTest::keyClick(Box, Qt::Key_Escape);
        });
        // Built outside the lambda and captured by reference; it stays alive until RunGuarded
        // returns.
        const std::string What = Message.toStdString();
        RunGuarded([&] { throw std::runtime_error(What); });
        QVERIFY(Seen);
        QCOMPARE(Seen->Icon, QMessageBox::Critical);
        QCOMPARE(Seen->Title, u"ZEV Search"_s);
        QCOMPARE(Seen->Text, ErrorBoxText(Message));
        QCOMPARE(Seen->Format, Qt::PlainText);
        QCOMPARE(Seen->LabelFormat, Qt::PlainText);
        QCOMPARE(Seen->Buttons, QMessageBox::Ok | QMessageBox::Abort);
        QVERIFY(Seen->OkIsDefault);
    }

    // Abort ends the program at once: nothing after the handler runs.
    void abortEndsTheProgram_data()
    {
        QTest::addColumn<QString>("Mode");
        QTest::newRow("answered through the seam") << u"seam"_s;
        QTest::newRow("clicked in the box") << u"box"_s;
    }

    void abortEndsTheProgram()
    {
        QFETCH(QString, Mode);
        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child show its box without a display.
        Environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        Child.setProcessEnvironment(Environment);
        Child.start(QStringLiteral(ZEV_ERRORBOX_ABORT), {Mode});
        QVERIFY(Child.waitForFinished(30000));
        QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
        // A normal exit with EXIT_FAILURE, rather than a crash status, is what Abort is expected
        // to produce.
        QCOMPARE(Child.exitCode(), EXIT_FAILURE);
        // The child's line ends as its platform ends text lines.
        QCOMPARE(Child.readAllStandardOutput().trimmed(), QByteArray("before"));
    }
};

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
