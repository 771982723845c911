#include "searchgrid.h"

TSearchGrid::TSearchGrid(QWidget *Parent)
    : QTableWidget(0, 7, Parent)
{
}
