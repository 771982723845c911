#include "appidentity.h"
#include "mainform.h"
#include "program.h"

#include <QApplication>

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

    // Every search runs inside the loop and has ended, its thread included,
    // when the program releases the coordinator and then the window.
    const TProgram Program;
    Program.Window().show();
    return QApplication::exec();
}
