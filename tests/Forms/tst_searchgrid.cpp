#include "searchgrid.h"

#include <QTest>

class TestSearchGrid : public QObject
{
    Q_OBJECT

private slots:
    void columns()
    {
        TSearchGrid Grid;
        QCOMPARE(Grid.columnCount(), 7);
    }
};

QTEST_MAIN(TestSearchGrid)
#include "tst_searchgrid.moc"
