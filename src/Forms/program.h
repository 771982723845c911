#pragma once

#include "productidentifier.h"

#include <QtGlobal>

#include <memory>

class TForm1;

// The program's window and its search coordinator, for as long as this
// object lives: the window comes first, since nothing that runs while it is
// created may use the coordinator; the coordinator is released first, after
// the event loop has ended and every search with it. The globals Form1 and
// ProdIdentifier name them meanwhile and are cleared with them.
class TProgram
{
    Q_DISABLE_COPY_MOVE(TProgram)

public:
    explicit TProgram(TSearchParameters Parameters = {});
    ~TProgram();

    TForm1 &Window() const { return *MainWindow; }

private:
    std::unique_ptr<TForm1> MainWindow;
};
