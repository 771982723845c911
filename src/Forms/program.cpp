/*
 * Creates the window before the coordinator, and tears them down in reverse order, keeping the
 * Form1 global in step.
 */
#include "program.h"

#include "mainform.h"

#include <utility>

TProgram::TProgram(TSearchParameters Parameters)
    : MainWindow(std::make_unique<TForm1>())
{
    Form1 = MainWindow.get();
    ProdIdentifier = std::make_unique<TProductIdentifier>(std::move(Parameters));
}

TProgram::~TProgram()
{
    ProdIdentifier.reset();
    Form1 = nullptr;
    MainWindow.reset();
}
