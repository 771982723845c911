#pragma once

#include <QObject>
#include <QString>

class QWidget;

// A file-save dialog kept beside the window with its settings, so that the
// next export starts from the name chosen last time.
class TSaveDialog final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSaveDialog)

public:
    explicit TSaveDialog(QWidget *Parent);

    // The name offered; after an accepted dialog, the full path chosen.
    QString FileName;
    // One or more "description|pattern" pairs separated by "|".
    QString Filter;
    QString InitialDir;

    // Shows the dialog modally; true when the user accepted a name. An
    // existing file is replaced without a question.
    bool Execute();

    // The filter in Qt's form: "description (pattern)" entries.
    [[nodiscard]] QStringList NameFilters() const;
};
