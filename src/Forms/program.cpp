#include "program.h"

#include "mainform.h"

TProgram::TProgram(TSearchParameters Parameters)
    : MainWindow(std::make_unique<TForm1>())
{
    Form1 = MainWindow.get();
    ProdIdentifier = std::make_unique<TProductIdentifier>(Parameters);
}

TProgram::~TProgram()
{
    ProdIdentifier.reset();
    Form1 = nullptr;
    MainWindow.reset();
}
