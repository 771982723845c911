#include "devicelistexport.h"

#include "csvwriter.h"

#include <QDir>
#include <QIODevice>
#include <QSaveFile>

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString &Message)
{
    throw std::runtime_error(Message.toStdString());
}

} // namespace

bool WriteDeviceList(QIODevice *Device, const QList<QByteArray> &Headings,
                     const QList<QList<QByteArray>> &Rows)
{
    TCsvWriter Writer(Device);
    if (!Writer.WriteLine(Headings))
        return false;
    for (const QList<QByteArray> &Row : Rows) {
        if (!Writer.WriteLine(Row))
            return false;
    }
    return true;
}

void SaveDeviceList(const QString &Path, const QList<QByteArray> &Headings,
                    const QList<QList<QByteArray>> &Rows)
{
    // Written to a temporary file beside the target and renamed over it at
    // the end, so a full disk cannot cost the user the file it replaces.
    // Where no file can be made beside it (a shared folder open to the user
    // for that one file), the file is written in place, as a plain write
    // would.
    QSaveFile File(Path);
    File.setDirectWriteFallback(true);
    if (!File.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Unable to create file \"%1\"").arg(QDir::toNativeSeparators(Path)));
    // Qt's commit() writes out what is still buffered but overlooks a failure
    // there and renames the short file over the old one, so the buffer is
    // written out and checked first. Uncommitted, the temporary file goes
    // away with File.
    if (!WriteDeviceList(&File, Headings, Rows) || !File.flush() || !File.commit())
        Fail(QStringLiteral("Stream write error"));
}
