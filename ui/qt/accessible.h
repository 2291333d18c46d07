#pragma once

#include "texts/texts.h"

#include <QAccessible>
#include <QString>

class QWidget;

namespace qz {

// Registers the accessible interfaces of the program's own controls with Qt; the first call
// does it, later calls do nothing.
void InstallAccessibleInterfaces();

// Gives a plain widget an accessible role of its own (the chart: QAccessible::Chart).
void SetAccessibleRole(QWidget& widget, QAccessible::Role role);

// The chart for a screen reader (window/accessible_names.h): which entries the drawn distribution
// has, and the entry under the pointer's last readout (empty: none since the drawing).
QString ChartDescription(int maximum, const QString& readout, Column column);
// Before the first distribution.
QString EmptyChartDescription(Column column);

} // namespace qz
