#include "mainform.h"
#include "ui_mainform.h"

#include "common.h"
#include "devicelistcopy.h"
#include "devicelistexport.h"
#include "errorbox.h"
#include "localaddresses.h"
#include "panel.h"
#include "panelaccessible.h"
#include "productidentifier.h"
#include "savedialog.h"
#include "urlopener.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

#include <chrono>
#include <thread>
#include <utility>

TForm1 *Form1 = nullptr;

namespace {

// Where the window first appears, at 96 dpi.
constexpr QPoint DesignedPosition{284, 141};
constexpr int SearchFeedbackWidth = 357;
constexpr int SearchAreaColor = 1940474;
constexpr int Black = 0;
// The panel-buttons at rest, and under the mouse or while a scan runs.
constexpr int ButtonColor = 1940474;
constexpr int ButtonHoverColor = 883674;
constexpr int White = 16777215;
// Lets the pressed "Scan Now" and the emptied table be seen before a search.
constexpr std::chrono::milliseconds ScanPreparationPause{1000};

} // namespace

TForm1::TForm1(QWidget *Parent)
    : QWidget(Parent)
    , Ui(std::make_unique<Ui::TForm1>())
    , Timer1(new QTimer(this))
    , SaveDialog1(new TSaveDialog(this))
{
    Ui->setupUi(this);
    move(DesignedPosition);
    PreferSansSerifSubstitutes();

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);

    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->FileName = QStringLiteral("Device list.csv");
    SaveDialog1->Filter = QStringLiteral("Comma separated values|*.csv");
    SaveDialog1->InitialDir = QStringLiteral(".");

    WireHandlers();
    WireKeys();
    DescribeForAssistiveTechnology();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::PreferSansSerifSubstitutes()
{
    // "Exo 2" is seldom installed. Without a hint Windows (and Wine) put a
    // serif face in its place; the design is sans-serif.
    for (QWidget *Widget : findChildren<QWidget *>()) {
        if (Widget->testAttribute(Qt::WA_SetFont) &&
            Widget->font().families().contains(QStringLiteral("Exo 2"))) {
            QFont Font = Widget->font();
            Font.setStyleHint(QFont::SansSerif);
            Widget->setFont(Font);
        }
    }
}

void TForm1::WireHandlers()
{
    // Every handler runs guarded: an exception it raises is reported in the
    // error box and the program goes on.
    const auto Wire = [this](auto *Sender, auto Signal, void (TForm1::*Handler)()) {
        connect(Sender, Signal, this,
                [this, Handler] { RunGuarded([this, Handler] { (this->*Handler)(); }); });
    };
    const auto WireHover = [this](TPanel *Panel) {
        connect(Panel, &TPanel::MouseEnter, this,
                [this, Panel] { RunGuarded([&] { ButtonMouseEnter(Panel); }); });
        connect(Panel, &TPanel::MouseLeave, this,
                [this, Panel] { RunGuarded([&] { ButtonMouseLeave(Panel); }); });
    };

    Wire(Ui->SearchScanButton, &TPanel::Click, &TForm1::SearchScanButtonClick);
    Wire(Ui->CancelScanButton, &TPanel::Click, &TForm1::CancelScanButtonClick);
    WireHover(Ui->SearchScanButton);
    WireHover(Ui->CancelScanButton);
    WireHover(Ui->LogoContainer);
    Wire(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    Wire(Ui->MenuItem1, &QAction::triggered, &TForm1::MenuItem1Click);
    Wire(Ui->SearchGrid, &TSearchGrid::DblClick, &TForm1::SearchGridDblClick);

    // A right click anywhere on the grid, heading row included, opens its menu.
    QHeaderView *Heading = Ui->SearchGrid->horizontalHeader();
    Heading->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Ui->SearchGrid, &QWidget::customContextMenuRequested, this,
            [this](QPoint Position) { PopupMenu1Popup(Ui->SearchGrid->viewport()->mapToGlobal(Position)); });
    connect(Heading, &QWidget::customContextMenuRequested, this, [this, Heading](QPoint Position) {
        PopupMenu1Popup(Heading->viewport()->mapToGlobal(Position));
    });
}

void TForm1::FormCreate()
{
    ShowSearchPanel();
}

void TForm1::ShowSearchPanel()
{
    Ui->SearchPanel->setBevelOuter(TPanel::bvRaised);
    Ui->SearchPanel->setColor(SearchAreaColor);
    Ui->SearchPanel->setFontColor(Black);
    Ui->SearchPanel->SetFontBold(false);
    Ui->SearchPanel->show();
    Ui->SearchFeedbackPanel->setFixedWidth(SearchFeedbackWidth);
    Ui->SearchGrid->show();
}

void TForm1::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Spontaneous show events come from restoring a minimised window.
    if (!Event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent *Event)
{
    RunGuarded([this] { FormCloseQuery(); });
    // The close is granted: the program ends once the running handler has
    // returned. Until then the window stays on screen, as a search winding
    // down still updates it; accepting the event would make Qt hide it now.
    Event->ignore();
}

// A close is never refused. A search in progress stops at its next check;
// the loop ends after the handler that runs it has returned.
void TForm1::FormCloseQuery()
{
    Terminate();
    IsExiting = true;
}

void TForm1::Terminate()
{
    Terminated = true;
    if (ScanHandlersRunning == 0)
        QCoreApplication::exit(0);
}

void TForm1::PopupMenu1Popup(const QPoint &GlobalPosition)
{
    Ui->PopupMenu1->popup(GlobalPosition);
}

void TForm1::SearchDeviceFound(const TDevice &Device)
{
    Ui->SearchGrid->AddDevice(Device, CurrentAdaptorIP);
}

// The first scan starts by itself shortly after the window first appears.
void TForm1::FormShow()
{
    if (std::exchange(FirstScanScheduled, true))
        return;
    Timer1->start();
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    SearchScanButtonClick();
}

// Returns only when the search has ended. Meanwhile the coordinator keeps
// processing events, so every other handler of the window can run nested in
// here: hover, cancel, the table's, a close.
void TForm1::SearchScanButtonClick()
{
    ++ScanHandlersRunning;
    const auto EndLoopIfAsked = qScopeGuard([this] {
        if (--ScanHandlersRunning == 0 && Terminated)
            QCoreApplication::exit(0);
    });

    // Without a coordinator there is nothing to search with; the program
    // keeps one for the whole event loop.
    if (!ProdIdentifier || ProdIdentifier->Busy)
        return;

    ButtonMouseEnter(Ui->SearchScanButton);
    Ui->SearchScanButton->setBevelOuter(TPanel::bvLowered);
    Ui->SearchScanButton->setEnabled(false);
    Ui->CancelScanButton->show();
    // Paints the pressed button and "Cancel Scan" before the pause.
    QCoreApplication::processEvents();

    Ui->SearchGrid->Clear();
    // The same interface table the search reads, so that each device is
    // judged against the subnets it was searched from.
    Ui->SearchGrid->SetLocalAddresses(LocalAddresses());
    CurrentAdaptorIP.clear();
    Ui->SearchGrid->repaint();
    // Input made during the pause waits in the queue and is handled once the
    // search runs, so a cancel made now stops the search that follows.
    std::this_thread::sleep_for(ScanPreparationPause);

    ProdIdentifier->OnSearchNextAdaptor = [this](const QString &IPAddress) {
        SearchNextAdaptor(IPAddress);
    };
    ProdIdentifier->OnSearchDeviceFound = [this](const TDevice &Device) {
        SearchDeviceFound(Device);
    };
    // Keeps the last scan's text until the search names its first address.
    Ui->SearchFeedbackPanel->show();
    ProdIdentifier->FindDevices();

    Ui->SearchFeedbackPanel->hide();
    Ui->SearchScanButton->setEnabled(true);
    Ui->SearchScanButton->setBevelOuter(TPanel::bvRaised);
    // The idle look, even with the mouse still over the button.
    ButtonMouseLeave(Ui->SearchScanButton);
    Ui->CancelScanButton->hide();
}

// The controls stay as they are until the search has stopped and the scan
// handler restores them.
void TForm1::CancelScanButtonClick()
{
    IsExiting = true;
}

// The panel's own enabled setting counts, not its parents': Qt's isEnabled()
// and WA_Disabled follow the parents, WA_ForceDisabled does not.
void TForm1::ButtonMouseEnter(TPanel *Sender)
{
    if (Sender->testAttribute(Qt::WA_ForceDisabled))
        return;
    Sender->setColor(ButtonHoverColor);
    Sender->setFontColor(White);
    Sender->SetFontBold(true);
}

void TForm1::ButtonMouseLeave(TPanel *Sender)
{
    if (Sender->testAttribute(Qt::WA_ForceDisabled))
        return;
    Sender->setColor(ButtonColor);
    Sender->setFontColor(Black);
    Sender->SetFontBold(false);
}

void TForm1::SearchNextAdaptor(const QString &IPAddress)
{
    CurrentAdaptorIP = IPAddress;
    Ui->SearchFeedbackPanel->setCaption(QStringLiteral("Scanning ") + IPAddress);
}

// A failure to write raises an error that the handler's guard shows in the
// error box; a file that was there before is left as it was.
void TForm1::MenuItem1Click()
{
    if (!SaveDialog1->Execute())
        return;
    SaveDeviceList(SaveDialog1->FileName, Ui->SearchGrid->Headings(), Ui->SearchGrid->DeviceRows());
}

// The current row's device, not the one under the mouse; with no device row
// the address is empty and "http://" alone is handed on.
void TForm1::SearchGridDblClick()
{
    OpenURL(QStringLiteral("http://") + Ui->SearchGrid->CurrentIPAddress());
}

void TForm1::WireKeys()
{
    const auto Key = [this](auto Sequence, auto Action) {
        auto *Shortcut = new QShortcut(Sequence, this);
        // Holding a key down must not start scans or open pages by the dozen.
        Shortcut->setAutoRepeat(false);
        connect(Shortcut, &QShortcut::activated, this, [Action] { RunGuarded(Action); });
    };
    // The keys act as a click would, so only while the control can be clicked.
    Key(QKeySequence(Qt::Key_F5), [this] {
        if (Ui->SearchScanButton->isEnabled())
            SearchScanButtonClick();
    });
    Key(QKeySequence(Qt::Key_Escape), [this] {
        if (Ui->CancelScanButton->isVisibleTo(this))
            CancelScanButtonClick();
    });
    for (const Qt::Key Enter : {Qt::Key_Return, Qt::Key_Enter}) {
        Key(QKeySequence(Enter), [this] {
            if (Ui->SearchGrid->currentRow() >= 0)
                SearchGridDblClick();
        });
    }
    Key(QKeySequence::Copy, [this] { SearchGridCopyRows(); });
}

// The selected rows under the headings, to paste into a spreadsheet.
void TForm1::SearchGridCopyRows()
{
    const QList<QList<QByteArray>> Rows = SelectedDeviceRows(*Ui->SearchGrid);
    if (Rows.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(DeviceRowsText(Ui->SearchGrid->Headings(), Rows));
}

// A screen reader announces the panels that act as buttons as buttons, the
// status box with its text, and the table by what it lists.
void TForm1::DescribeForAssistiveTechnology()
{
    SetAccessibleRole(Ui->SearchScanButton, QAccessible::Button);
    SetAccessibleRole(Ui->CancelScanButton, QAccessible::Button);
    SetAccessibleRole(Ui->SearchFeedbackPanel, QAccessible::StatusBar);
    Ui->SearchGrid->setAccessibleName(QStringLiteral("Device list"));
}
