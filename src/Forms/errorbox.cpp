#include "errorbox.h"

#include "appidentity.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>

namespace {

TErrorBoxAnswer ShowMessageBox(const QString &Text)
{
    QMessageBox Box(QMessageBox::Critical, ApplicationTitle(), Text, QMessageBox::Ok | QMessageBox::Abort,
                    QApplication::activeWindow());
    // The text can hold a file name, which must never be taken for markup.
    Box.setTextFormat(Qt::PlainText);
    Box.setDefaultButton(QMessageBox::Ok);
    // Closing the box or pressing Escape must never kill the program.
    Box.setEscapeButton(QMessageBox::Ok);
    Box.exec();
    return Box.clickedButton() == Box.button(QMessageBox::Abort) ? TErrorBoxAnswer::Abort
                                                                 : TErrorBoxAnswer::Ok;
}

TErrorBoxPresenter &Presenter()
{
    static TErrorBoxPresenter Current = ShowMessageBox;
    return Current;
}

} // namespace

TErrorBoxPresenter SetErrorBoxPresenter(TErrorBoxPresenter Replacement)
{
    if (!Replacement)
        Replacement = ShowMessageBox;
    return std::exchange(Presenter(), std::move(Replacement));
}

QString ErrorBoxText(const QString &Message)
{
    QString Text = Message;
    if (!Text.endsWith(u'.'))
        Text += u'.';
    return Text + u"\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
}

void ShowException(const std::exception &Error)
{
    const QString Text = ErrorBoxText(QString::fromUtf8(Error.what()));
    if (Presenter()(Text) == TErrorBoxAnswer::Abort) {
        // At once: no destructors, which could wait on a search in progress.
        std::_Exit(EXIT_FAILURE);
    }
}
