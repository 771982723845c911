// Raises an error in a guarded handler and answers the error box with Abort,
// either through the seam ("seam") or by clicking the real box ("box").
#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    const QString Mode = QApplication::arguments().value(1);
    if (Mode == u"seam") {
        SetErrorBoxPresenter([](const QString &) { return TErrorBoxAnswer::Abort; });
    } else {
        QTimer::singleShot(0, &Application, [] {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (Box)
                Box->button(QMessageBox::Abort)->click();
        });
    }

    std::puts("before");
    std::fflush(stdout);
    RunGuarded([] { throw std::runtime_error("Stream write error"); });
    std::puts("after");
    return 0;
}
