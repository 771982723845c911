#include "savedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

namespace {

// Without a display there is no desktop dialog to show; Qt's own dialog
// works there and can be driven by tests.
bool Headless()
{
    const QString Platform = QGuiApplication::platformName();
    return Platform == u"offscreen" || Platform == u"minimal";
}

} // namespace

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
    QFileDialog Dialog(qobject_cast<QWidget *>(parent()));
    Dialog.setObjectName(QStringLiteral("SaveDialog1Window"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    Dialog.setOption(QFileDialog::DontUseNativeDialog, Headless());
    Dialog.setNameFilters(NameFilters());
    // A name alone opens in the initial folder; a path chosen before opens
    // where it was chosen.
    const QFileInfo Start(QDir(InitialDir).filePath(FileName));
    Dialog.setDirectory(Start.absolutePath());
    Dialog.selectFile(Start.fileName());
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
    const QString Chosen = Dialog.selectedFiles().constFirst();
    if (Chosen.isEmpty())
        return false;
    FileName = Chosen;
    return true;
}
