#include "appidentity.h"
#include "mainform.h"
#include "productidentifier.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    // Qt lays every window out at 96 dpi and scales it to the density of the
    // screen that shows it.
    QApplication Application(argc, argv);
    // No application display name: Qt would append it to the title of every
    // other window, the save dialog's included. The window and the error box
    // carry the program's name in their own captions.
    QApplication::setDesktopFileName(DesktopFileName());
    QApplication::setWindowIcon(ApplicationIcon());

    // The window comes first: nothing that runs while it is created may use
    // the coordinator.
    auto Window = std::make_unique<TForm1>();
    Form1 = Window.get();
    ProdIdentifier = std::make_unique<TProductIdentifier>();

    Window->show();
    const int ExitCode = QApplication::exec();

    // Every search ran inside the loop and has ended, its thread included.
    ProdIdentifier.reset();
    Form1 = nullptr;
    Window.reset();
    return ExitCode;
}
