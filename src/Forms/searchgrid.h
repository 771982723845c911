#pragma once

#include <QTableWidget>

// The device table of the main window.
class TSearchGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit TSearchGrid(QWidget *Parent = nullptr);
};
