// The one report every instrument failure produces: the caption and the decoded status of the
// last GPIB call, in a message box with the critical icon.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;
class UiServices;

// "<caption>  ibsta = &H<hex> < <bits> >\niberr = <n><name>\nibcntl = <hex>"
QString GpibErrorText(const QString& caption, int32_t status, int32_t error, int32_t count);
// The report of the current status.
void ShowGpibError(UiServices& ui, QWidget* parent, const QString& caption);
