#include "panelaccessible.h"

#include "panel.h"

#include <QAccessibleWidget>
#include <QVariant>

namespace {

constexpr char RoleProperty[] = "ZevAccessibleRole";

class TPanelAccessible final : public QAccessibleWidget
{
public:
    TPanelAccessible(TPanel *Panel, QAccessible::Role Role)
        : QAccessibleWidget(Panel, Role)
    {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Panel()->Caption();
        return QAccessibleWidget::text(Kind);
    }

    QStringList actionNames() const override
    {
        QStringList Names = QAccessibleWidget::actionNames();
        if (IsButton())
            Names.append(pressAction());
        return Names;
    }

    void doAction(const QString &ActionName) override
    {
        // Only what the mouse could click: a hidden or disabled panel ignores it.
        if (IsButton() && ActionName == pressAction()) {
            if (Panel()->isVisible() && Panel()->isEnabled())
                emit Panel()->Click();
            return;
        }
        QAccessibleWidget::doAction(ActionName);
    }

private:
    [[nodiscard]] TPanel *Panel() const { return static_cast<TPanel *>(widget()); }
    [[nodiscard]] bool IsButton() const { return role() == QAccessible::Button; }
};

QAccessibleInterface *PanelFactory(const QString &ClassName, QObject *Object)
{
    if (ClassName != u"TPanel")
        return nullptr;
    auto *Panel = qobject_cast<TPanel *>(Object);
    const QVariant Role = Panel ? Panel->property(RoleProperty) : QVariant();
    // Panels without a role are plain containers, described as any widget.
    if (!Role.isValid())
        return nullptr;
    return new TPanelAccessible(Panel, static_cast<QAccessible::Role>(Role.toInt()));
}

} // namespace

void SetAccessibleRole(TPanel *Panel, QAccessible::Role Role)
{
    static const bool Installed = [] {
        QAccessible::installFactory(PanelFactory);
        return true;
    }();
    Q_UNUSED(Installed)

    Panel->setProperty(RoleProperty, static_cast<int>(Role));
    // A screen reader already running may have asked about the panel while
    // the window was being built; drop that description so the next
    // question gets the new role.
    QAccessibleInterface *Interface = QAccessible::queryAccessibleInterface(Panel);
    if (Interface && Interface->role() != Role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Interface));
}
