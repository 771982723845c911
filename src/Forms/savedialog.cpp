#include "savedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <QWidget>

TSaveDialog::TSaveDialog(QWidget *Parent)
    : QObject(Parent)
{}

QStringList TSaveDialog::NameFilters() const
{
    const QStringList Parts = Filter.split(u'|');
    QStringList Result;
    for (qsizetype Index = 0; Index + 1 < Parts.size(); Index += 2)
        Result.append(Parts.at(Index) + u" (" + Parts.at(Index + 1) + u')');
    return Result;
}

bool TSaveDialog::Execute()
{
    const QString Start = QDir(InitialDir).filePath(FileName);
    const QString Chosen = QFileDialog::getSaveFileName(qobject_cast<QWidget *>(parent()), QString(), Start,
                                                        NameFilters().join(QStringLiteral(";;")), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (Chosen.isEmpty())
        return false;
    FileName = Chosen;
    return true;
}
