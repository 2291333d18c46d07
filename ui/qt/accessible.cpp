/*
 * Connects the up-down controls and role-tagged widgets to Qt's accessibility framework through
 * one factory, installed the first time it is needed. Up-downs get an interface exposing their
 * value, range, and increase and decrease actions, all routed through StepAsUser so that assistive
 * changes take the same path as clicks. Other widgets get a plain QAccessibleWidget whose role
 * SetAccessibleRole stored as a dynamic property. For a widget with neither, the factory returns
 * null, leaving it to Qt's other factories. The ChartDescription wrappers convert between QString
 * and the std::string version.
 */
#include "ui/qt/accessible.h"

#include "probability/number_text.h"
#include "ui/qt/updown.h"
#include "window/accessible_names.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace qz {

namespace {

// The property's value is the QAccessible::Role stored as an int.
constexpr const char* kRoleProperty = "qzAccessibleRole";

// The up-down as assistive technology sees it: a spin box with its position as value and
// range, and the two steps of its arrows as actions. Every change goes through the steps a
// click makes, so the value label and the step table follow as they do for a click.
class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UpDownAccessible(UpDown* upDown) : QAccessibleWidget(upDown, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Qt asks for each interface by type. Answering ValueInterface here is what makes the
        // value methods below reachable.
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return QString::fromStdString(IntegerText(Control().Position()));
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return static_cast<int>(Control().Position()); }
    QVariant minimumValue() const override { return static_cast<int>(Control().Minimum()); }
    QVariant maximumValue() const override { return static_cast<int>(Control().Maximum()); }
    QVariant minimumStepSize() const override { return 1; }

    // Step by step, as that many clicks; a value outside the range stops at its end.
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const int wanted = value.toInt(&ok);
        if (!ok) {
            return;
        }
        UpDown& upDown = Control();
        // For example, with a range of 1..20, position 5 and a requested 30, the target clamps to
        // 20 and the loop makes 15 upward steps. A refused step ends the loop, so it cannot spin
        // forever.
        const int target = std::clamp<int>(wanted, upDown.Minimum(), upDown.Maximum());
        while (upDown.Position() != target) {
            const auto direction =
                upDown.Position() < target ? UpDown::Direction::Next : UpDown::Direction::Previous;
            if (!upDown.StepAsUser(direction)) {
                break;
            }
        }
    }

    QStringList actionNames() const override {
        return {QAccessibleActionInterface::increaseAction(),
                QAccessibleActionInterface::decreaseAction()};
    }

    void doAction(const QString& name) override {
        // A disabled up-down ignores actions as it would ignore clicks.
        if (!Control().isEnabled()) {
            return;
        }
        if (name == QAccessibleActionInterface::increaseAction()) {
            Control().StepAsUser(UpDown::Direction::Next);
        } else if (name == QAccessibleActionInterface::decreaseAction()) {
            Control().StepAsUser(UpDown::Direction::Previous);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The factory creates this interface only for UpDown widgets, so the static_cast matches the
    // widget's real type.
    UpDown& Control() const { return *static_cast<UpDown*>(widget()); }
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    // Checked before the role property, so an up-down that also has a role still gets the value
    // interface.
    if (auto* upDown = qobject_cast<UpDown*>(object)) {
        return new UpDownAccessible(upDown);
    }
    const QVariant role = object->property(kRoleProperty);
    if (role.isValid()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object),
                                     static_cast<QAccessible::Role>(role.toInt()));
    }
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
    // The function-local static runs the lambda once, so the repeated calls from SetAccessibleRole
    // install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleFactory);
        return true;
    }();
    (void)installed;
}

void SetAccessibleRole(QWidget& widget, QAccessible::Role role) {
    InstallAccessibleInterfaces();
    // Installing first ensures that a role set before any other install call is still read by the
    // factory.
    widget.setProperty(kRoleProperty, static_cast<int>(role));
}

QString ChartDescription(int maximum, const QString& readout, Column column) {
    // toStdString returns a temporary that lives until the end of the full expression, so the
    // string_view stays valid for the whole call.
    return QString::fromStdString(
        qz::ChartDescription(maximum, std::string_view(readout.toStdString()), column));
}

QString EmptyChartDescription(Column column) {
    return QString::fromStdString(qz::ChartDescription(0, std::string_view(), column));
}

} // namespace qz
