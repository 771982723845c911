#pragma once

#include <QAccessible>

class TPanel;

// Gives a panel a role for assistive technology, such as Button for the
// panels that act as push buttons; its caption is its accessible name unless
// an explicit one is set. A button panel can also be pressed through the
// accessibility action "Press", which clicks it.
void SetAccessibleRole(TPanel *Panel, QAccessible::Role Role);
