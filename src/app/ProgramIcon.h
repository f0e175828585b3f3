#pragma once

#include <QIcon>

// The program's icon, drawn once: a chip with two resistor traces.
QIcon ProgramIcon();
