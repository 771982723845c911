#pragma once

#include <QByteArray>

// The model as the device list shows it: some models go by the name of the
// product family they belong to.
QByteArray DisplayedModel(const QByteArray &Model);
