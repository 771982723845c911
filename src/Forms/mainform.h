#pragma once

#include <QWidget>

#include <memory>

class QCloseEvent;
class QShowEvent;
class QTimer;
class TDevice;
class TPanel;
class TSaveDialog;

namespace Ui {
class TForm1;
}

// The program's only window. Its layout is the form description
// mainform.ui; the routines here only show, hide, enable, recolour and
// re-caption what it describes, and fill the device table.
class TForm1 : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(QWidget *Parent = nullptr);
    ~TForm1() override;

    // Gives the search area its start look.
    void ShowSearchPanel();

    // The search events, called on the main thread during a search.
    void SearchNextAdaptor(const QString &IPAddress);
    void SearchDeviceFound(const TDevice &Device);

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    void Timer1Timer();
    void SearchScanButtonClick();
    void CancelScanButtonClick();
    void ButtonMouseEnter(TPanel *Sender);
    void ButtonMouseLeave(TPanel *Sender);
    void MenuItem1Click();
    void SearchGridDblClick();

    // Asks the event loop to end once no scan handler is running.
    void Terminate();

    void WireHandlers();
    void PreferSansSerifSubstitutes();
    void PopupMenu1Popup(const QPoint &GlobalPosition);
    // Keyboard ways to the scan controls and the table, without controls of
    // their own.
    void WireKeys();
    void SearchGridCopyRows();
    void DescribeForAssistiveTechnology();

    // The controls the form description makes; they belong to the window.
    const std::unique_ptr<Ui::TForm1> Ui;
    // Not widgets, so kept beside the form description.
    QTimer *Timer1;
    TSaveDialog *SaveDialog1;
    // The automatic scan runs once per program start, however often the
    // window is shown.
    bool FirstScanScheduled = false;
    // The local address being probed: the one each new device answered on.
    QString CurrentAdaptorIP;
    // Qt refuses every new event loop from the moment the application is
    // told to exit, and the save dialog and the error box need one while a
    // scan winds down after a close. So the request waits until the scan
    // handler has returned.
    int ScanHandlersRunning = 0;
    bool Terminated = false;
};

// The main window, while the program runs.
extern TForm1 *Form1;
